#include <gtest/gtest.h>

#include "text/html_text.h"

namespace {

TEST(HtmlToText, TagsDroppedEntitiesDecoded) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Caf&eacute; &amp; Strand", "Café & Strand"},
        {"&lt;b&gt;vet&lt;/b&gt;", "<b>vet</b>"},  // escaped markup is text
        {"Strand <b>vet</b>", "Strand vet"},
        {"<a href=\"x\" onclick=\"y()\">Link</a> en <br/>meer", "Link en meer"},
        {"a <!-- niet dit --> b", "a b"},
        {"<![CDATA[x]]>rest", "rest"},
        // numeric entities, decimal and hex, to UTF-8, and what is no character
        {"&#233;&#xE9;&#XE9; &#128512; &#x1F600;", "ééé 😀 😀"},
        {"&#0; &#xD800; &#1114112; &#99999999999;", "\uFFFD \uFFFD \uFFFD \uFFFD"},
        // an entity needs its ";", and one we do not know stays
        {"Zon &amp zee &eacute", "Zon &amp zee &eacute"},
        {"&amp;", "&"},
        {"&onbekend; &#; &#x; &#12a;", "&onbekend; &#; &#x; &#12a;"},
        {"&amp;amp;", "&amp;"},  // decoded once
        {"&nbsp;", "\u00A0"},
        // a lone < is text, an unclosed tag is dropped to the end
        {"3 < 4 en 5 > 4", "3 < 4 en 5 > 4"},
        {"Kop <b", "Kop"},
        // white space as a browser shows it
        {"  Twee\n\tregels  ", "Twee regels"},
        {"a<p></p>   b", "a b"},
        {"", ""},
        // plain text is kept as it is; one space too many anywhere is not plain
        {"Zandvoort wint", "Zandvoort wint"},
        {"Z", "Z"},
        {"Zandvoort  wint", "Zandvoort wint"},
        {" Zandvoort", "Zandvoort"},
        {"Zandvoort ", "Zandvoort"},
        {"Zand\nvoort", "Zand voort"},
        // either side of where plain text is told apart quickly: '%' below '&' and the quote above
        // it, a control kept as it stands, letters past ASCII around a space, a tab and two spaces
        {"50% korting", "50% korting"},
        {"Ajax' zege", "Ajax' zege"},
        {"a\x01b", "a\x01b"},
        {"a\u00E9 \u00E9", "a\u00E9 \u00E9"},
        {"a\u00E9\t\u00E9", "a\u00E9 \u00E9"},
        {"a\u00E9  \u00E9", "a\u00E9 \u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::htmlToText(c.in), c.out) << c.in;
        // After text already there, as an item's buffer takes it: a leading space is still dropped.
        std::string after = "Kop:";
        text::appendHtmlText(after, c.in);
        EXPECT_EQ(after, std::string("Kop:") + c.out) << c.in;
    }
}

}  // namespace
