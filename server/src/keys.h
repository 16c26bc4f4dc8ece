#pragma once

#include <string>
#include <string_view>

namespace zdv::server {

// 128 bits from the system's random source as 32 hexadecimal digits: a key nobody can guess.
std::string randomKey();
// Compares in constant time for equal lengths, so that the time taken tells nothing of the key.
bool sameKey(std::string_view given, std::string_view wanted);
// The SHA-256 of bytes as 64 hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace zdv::server
