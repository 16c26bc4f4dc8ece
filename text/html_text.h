#pragma once

#include <string>
#include <string_view>

namespace text {

// What a reader sees of a line of HTML (a feed's title): tags dropped, entities decoded (named
// ones a newspaper uses, decimal and hex; an entity needs its ";"), runs of white space made one
// space and trimmed. Plain text, to be escaped again where it goes into a page.
[[nodiscard]] std::string htmlToText(std::string_view html);
// The same text appended to out.
void appendHtmlText(std::string& out, std::string_view html);

}  // namespace text
