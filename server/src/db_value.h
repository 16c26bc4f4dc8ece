#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zdv::server {

// Bytes stored as they are (a picture), not as text.
struct DbBlob {
    std::string bytes;
};

using DbValue = std::variant<std::monostate, std::int64_t, std::string, DbBlob>;

struct DbRow {
    std::vector<DbValue> values;
    std::string text(std::size_t column) const;
    std::int64_t integer(std::size_t column) const;
};

}  // namespace zdv::server
