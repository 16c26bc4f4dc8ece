/*
 * Checks escapeHtml on empty text, plain text, the five markup characters together, and an entity
 * whose ampersand gets escaped again.
 */
#include <gtest/gtest.h>

#include "text/html_escape.h"

namespace {

TEST(HtmlEscape, PlainTextAndEveryMarkupCharacter) {
    EXPECT_EQ(text::escapeHtml(""), "");
    EXPECT_EQ(text::escapeHtml("Zandvoort aan Zee"), "Zandvoort aan Zee");
    EXPECT_EQ(text::escapeHtml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    EXPECT_EQ(text::escapeHtml("caf\xC3\xA9 &amp;"), "caf\xC3\xA9 &amp;amp;");
}

}  // namespace
