#include <gtest/gtest.h>

#include "text/html_fragment.h"

namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(HarmlessHtml, KeepsFormattingEscapesAllElse) {
    const Case cases[] = {
        // formatting stays
        {"Het blijft <b>droog</b>.", "Het blijft <b>droog</b>."},
        {"<I>later</I> <em>buien</em> <strong>storm</strong>",
         "<i>later</i> <em>buien</em> <strong>storm</strong>"},
        {"<p>Ochtend</p><p>Middag<br>Avond<br/>Nacht<br /></p>",
         "<p>Ochtend</p><p>Middag<br>Avond<br>Nacht<br></p>"},
        {"<span>12 graden</span>", "<span>12 graden</span>"},
        // what can act shows as text
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"<iframe>", "&lt;iframe&gt;"},
        {"<a href=\"javascript:x()\">hier</a>", "&lt;a href=&quot;javascript:x()&quot;&gt;hier&lt;/a&gt;"},
        // kept elements with attributes are not kept
        {"<b onclick=\"x()\">droog</b>", "&lt;b onclick=&quot;x()&quot;&gt;droog"},
        {"<span style=\"color:red\">rood</span>", "&lt;span style=&quot;color:red&quot;&gt;rood"},
        {"<p class=x>", "&lt;p class=x&gt;"},
        // entities stay, a bare & does not
        {"zon &amp; wolken &#233; &#xE9; &eacute;", "zon &amp; wolken &#233; &#xE9; &eacute;"},
        {"zon & wolken &#; &x", "zon &amp; wolken &amp;#; &amp;x"},
        // an entity needs its ";", in the middle of the text as well as at its end
        {"zon &amp wolken &#233 nu &#xE9 &eacute", "zon &amp;amp wolken &amp;#233 nu &amp;#xE9 &amp;eacute"},
        {"&amp;&amp", "&amp;&amp;amp"},
        // broken markup
        {"<b>droog", "<b>droog</b>"},
        {"droog</b>", "droog"},
        {"<b><i>droog</b>", "<b><i>droog</i></b>"},
        {"a < b > c", "a &lt; b &gt; c"},
        {"<b", "&lt;b"},
        {"<", "&lt;"},
        {"<>", "&lt;&gt;"},
        {"</>", "&lt;/&gt;"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text::harmlessHtml(c.in), c.out) << c.in;
}

}  // namespace
