#pragma once

#include <string>
#include <string_view>

namespace text {

// Plain text for an HTML page: & < > " ' become entities, so the result is safe both as element
// text and inside a quoted attribute value.
[[nodiscard]] std::string escapeHtml(std::string_view plain);

}  // namespace text
