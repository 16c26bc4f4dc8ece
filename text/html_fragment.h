#pragma once

#include <string>
#include <string_view>

namespace text {

// An HTML fragment from outside (a forecast, say) kept as formatting: the elements b, i, em,
// strong, br, p and span without attributes stay; every other tag, and any tag with attributes,
// is escaped and shows as text. Entities stay, a bare & is escaped, and what is left open is
// closed at the end.
[[nodiscard]] std::string harmlessHtml(std::string_view fragment);

}  // namespace text
