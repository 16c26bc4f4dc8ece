#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zdv::server {

// Standard base64; decoding stops at the first '=', and any other character outside the alphabet
// makes the whole text undecodable (an empty result).
std::string decodeBase64(std::string_view text);
// The password of an HTTP basic Authorization header ("Basic " base64(user ":" password)), or
// nothing when the header is of another kind or holds no colon.
std::optional<std::string> basicPassword(std::string_view authorization);

}  // namespace zdv::server
