#pragma once

#include <string>
#include <string_view>

#include "platform/http.h"

namespace platform {

// application/x-www-form-urlencoded, as a browser writes it.
[[nodiscard]] std::string urlEncode(std::string_view s);
[[nodiscard]] std::string urlDecode(std::string_view s);
[[nodiscard]] std::string encodeForm(const FormFields& fields);
[[nodiscard]] FormFields decodeForm(std::string_view body);

}  // namespace platform
