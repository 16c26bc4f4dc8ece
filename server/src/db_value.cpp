/*
 * Reads a result cell as text or as a number, giving an empty string for null and 0 for anything
 * but an integer.
 */
#include "db_value.h"

namespace zdv::server {

std::string DbRow::text(std::size_t column) const {
    const auto& value = values.at(column);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    if (const auto* b = std::get_if<DbBlob>(&value)) return b->bytes;
    return {};
}

// Text is not parsed, so "12" gives 0; a column past the end throws.
std::int64_t DbRow::integer(std::size_t column) const {
    if (const auto* n = std::get_if<std::int64_t>(&values.at(column))) return *n;
    return 0;
}

}  // namespace zdv::server
