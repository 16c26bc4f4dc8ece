#pragma once

#include <string_view>

namespace text {

// The e-mail rule of the app and the server: a letter or digit, then letters, digits and . _ - up
// to one @; after it a letter or digit, letters, digits and . _ -, and a last dot followed by two to
// four letters. Checked in one pass, so any input costs time in proportion to its length.
[[nodiscard]] bool isEmailAddress(std::string_view address);

}  // namespace text
