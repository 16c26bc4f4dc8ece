#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/email_rule.h"
#include "text/html_escape.h"

namespace zdv::server {

std::string trim(std::string_view text);
std::vector<std::string> split(std::string_view text, char separator);
std::string toLower(std::string_view text);
std::string replaceAll(std::string text, std::string_view from, std::string_view to);
bool isDigits(std::string_view text);
// Whole text as a decimal integer (optional leading '-'), nothing else.
std::optional<long long> parseInteger(std::string_view text);
using ::text::escapeHtml;
// Percent-encodes everything but unreserved characters.
std::string encodeUrlComponent(std::string_view text);
// The e-mail rule the app applies as well.
using ::text::isEmailAddress;
// Number of code points, counting each UTF-8 lead byte.
std::size_t utf8Length(std::string_view text);
// Bytes as lower-case hexadecimal digits, two a byte.
std::string hexDigits(const unsigned char* bytes, std::size_t count);

}  // namespace zdv::server
