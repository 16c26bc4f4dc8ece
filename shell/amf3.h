#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Values kept on the device are AMF 3 string values: marker 0x06, a U29 holding
// (length in UTF-8 bytes) * 2 + 1, then the bytes.
[[nodiscard]] std::optional<std::string> encodeAmf3String(std::string_view utf8);
// nullopt for anything that is not one whole inline string value.
[[nodiscard]] std::optional<std::string> decodeAmf3String(std::string_view bytes);

}  // namespace shell
