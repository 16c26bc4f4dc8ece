#pragma once

#include <charconv>
#include <string>

#include "platform/http.h"

namespace modules {

// The value of the first field of that name; empty when there is none.
[[nodiscard]] inline std::string fieldOf(const platform::FormFields& fields, const std::string& name) {
    for (const auto& [n, v] : fields) {
        if (n == name) return v;
    }
    return {};
}

// The whole number the text is; 0 when it is missing or not a number.
[[nodiscard]] inline int wholeNumber(const std::string& text) {
    int n = 0;
    const auto* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, n);
    return ec == std::errc() && at == end ? n : 0;
}

}  // namespace modules
