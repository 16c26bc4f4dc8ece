#include "text/email_rule.h"

#include <algorithm>

namespace text {
namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isLetterOrDigit(char c) {
    return isLetter(c) || (c >= '0' && c <= '9');
}
bool isWordChar(char c) {
    return isLetterOrDigit(c) || c == '.' || c == '_' || c == '-';
}

// A letter or digit followed by word characters only.
bool isPart(std::string_view s) {
    return !s.empty() && isLetterOrDigit(s.front()) && std::all_of(s.begin(), s.end(), isWordChar);
}

}  // namespace

// Dots are word characters on both sides of the @, so the domain's labels need no splitting: what
// the rule asks of the domain is that it is one part ending in a dot, then the final letters. The
// letters hold no dot, so that dot is the last one.
bool isEmailAddress(std::string_view address) {
    const auto at = address.find('@');
    if (at == std::string_view::npos || !isPart(address.substr(0, at))) return false;
    const auto domain = address.substr(at + 1);
    const auto dot = domain.rfind('.');
    if (dot == std::string_view::npos) return false;
    const auto end = domain.substr(dot + 1);
    return end.size() >= 2 && end.size() <= 4 && std::all_of(end.begin(), end.end(), isLetter) &&
           isPart(domain.substr(0, dot));
}

}  // namespace text
