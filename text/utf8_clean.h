#pragma once

#include <string>
#include <string_view>

namespace text {

// Reader text as it may be stored and written into any page or XML: valid UTF-8, each broken
// sequence replaced by one U+FFFD (the longest valid start of a sequence counts as one), the two
// code points XML forbids (U+FFFE, U+FFFF) replaced as well, and control characters other than tab
// and newline dropped (a line break sent as CR LF keeps its LF).
[[nodiscard]] std::string cleanUtf8(std::string_view raw);

// A code point written onto out as UTF-8 (it must be one: below 0x110000, no surrogate).
void appendUtf8(std::string& out, char32_t cp);

// How many bytes from the start cleanUtf8 keeps as they are: all of them when the text is clean.
[[nodiscard]] std::size_t cleanLength(std::string_view raw);

}  // namespace text
