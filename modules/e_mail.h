#pragma once

#include <string>

namespace modules {

// The app's e-mail rule: letters, digits and . _ - around one @, a dotted domain, a 2-4 letter end.
[[nodiscard]] bool checkEmail(const std::string& text);

}  // namespace modules
