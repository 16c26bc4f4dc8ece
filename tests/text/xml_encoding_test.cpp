/*
 * Tests the way from raw XML bytes to UTF-8 text: decodeXml on whole documents, then
 * encodingForLabel and charsetOf by themselves. The document cases pair bytes in one encoding with
 * the same title in UTF-8, and set byte order mark, declaration and HTTP charset against each
 * other to fix which one wins.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/xml_encoding.h"

namespace {

// "Café “De Golf” €5": the titles Dutch sites send, in each encoding's bytes.
const std::string kUtf8 =
    "Caf\xC3\xA9 \xE2\x80\x9C"
    "De Golf\xE2\x80\x9D \xE2\x82\xAC"
    "5";
// The bytes 93, 94 and 80 lie in the range where ISO-8859-1 has control characters, so a decoder
// that took that label literally would lose the quotes and the euro sign.
const std::string kCp1252 =
    "Caf\xE9 \x93"
    "De Golf\x94 \x80"
    "5";

// The declaration is passed in for the expected text too, because decoding leaves it as it stands,
// old encoding name included.
std::string doc(const std::string& decl, const std::string& title) {
    return decl + "<t>" + title + "</t>";
}

// Works for ASCII only: each character becomes one code unit by adding a zero byte, after it for
// little endian and before it for big endian. No byte order mark is added; the cases put it in
// front themselves.
std::string utf16(const std::string& ascii, bool little) {
    std::string out;
    for (const char c : ascii) {
        out += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

// The mark case declares ISO-8859-1 and gets latin1 over HTTP, yet its bytes are read as UTF-8 and
// the mark is gone from the result. Where bytes are read as UTF-8 but are not, each broken one
// becomes U+FFFD, as E9 does in "Caf\xE9".
TEST(XmlEncoding, DecodesAsBrowsersDo) {
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    struct Case {
        const char* what;
        std::string bytes;
        std::string contentType;
        std::string expected;
    };
    for (const Case& c : {
             Case{"ISO-8859-1 declared, windows-1252 meant", doc(latin, kCp1252), "", doc(latin, kUtf8)},
             Case{"latin1", doc("<?xml version='1.0' encoding='latin1'?>", kCp1252), "",
                  doc("<?xml version='1.0' encoding='latin1'?>", kUtf8)},
             Case{"us-ascii", doc("<?xml version=\"1.0\" encoding = \"US-ASCII\" ?>", kCp1252), "",
                  doc("<?xml version=\"1.0\" encoding = \"US-ASCII\" ?>", kUtf8)},
             Case{"windows-1252", doc("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", kCp1252), "",
                  doc("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", kUtf8)},
             Case{"HTTP charset when the document declares none", doc("", kCp1252),
                  "text/xml; charset=\"iso-8859-1\"", doc("", kUtf8)},
             Case{"the declaration before the HTTP charset",
                  doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", kUtf8), "text/xml;charset=ISO-8859-1",
                  doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", kUtf8)},
             Case{"a byte order mark before everything", "\xEF\xBB\xBF" + doc(latin, kUtf8),
                  "text/xml; charset=latin1", doc(latin, kUtf8)},
             Case{"UTF-16LE with its mark", "\xFF\xFE" + utf16("<t>x</t>", true), "", "<t>x</t>"},
             Case{"UTF-16BE with its mark", "\xFE\xFF" + utf16("<t>x</t>", false), "", "<t>x</t>"},
             Case{"ISO-8859-15 has the euro at A4",
                  doc("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "\xA4"), "",
                  doc("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "\xE2\x82\xAC")},
             Case{"an unknown label reads as UTF-8, broken bytes replaced",
                  doc("<?xml version=\"1.0\" encoding=\"x-klingon\"?>", "Caf\xE9"), "",
                  doc("<?xml version=\"1.0\" encoding=\"x-klingon\"?>", "Caf\xEF\xBF\xBD")},
             Case{"no label at all: UTF-8", doc("", kCp1252), "text/xml",
                  doc("",
                      "Caf\xEF\xBF\xBD \xEF\xBF\xBD"
                      "De Golf\xEF\xBF\xBD \xEF\xBF\xBD"
                      "5")},
             Case{"UTF-16 named over ASCII bytes reads as UTF-8",
                  doc("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", kUtf8), "",
                  doc("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", kUtf8)},
         }) {
        // Names the case in a failure message, since the loop shares one EXPECT.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::decodeXml(c.bytes, c.contentType), c.expected);
    }
}

TEST(XmlEncoding, LabelsAndCharsets) {
    using text::Encoding;
    // The first element spells out the pair type, which the braced ones after it take over. Labels
    // are matched without regard to case or surrounding blanks, and an empty or unknown one means
    // UTF-8.
    for (const auto& [label, e] : {std::pair{" Latin1 ", Encoding::Windows1252},
                                   {"cp1252", Encoding::Windows1252},
                                   {"ascii", Encoding::Windows1252},
                                   {"utf8", Encoding::Utf8},
                                   {"utf-16be", Encoding::Utf16Be},
                                   {"l9", Encoding::Iso8859_15},
                                   {"", Encoding::Utf8},
                                   {"gibberish", Encoding::Utf8}}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(text::encodingForLabel(label), e);
    }
    // The value keeps its case; only the parameter's name is compared in lower case.
    EXPECT_EQ(text::charsetOf("text/xml; charset=ISO-8859-1"), "ISO-8859-1");
    EXPECT_EQ(text::charsetOf("application/rss+xml;Charset=\"utf-8\";x=y"), "utf-8");
    EXPECT_EQ(text::charsetOf("text/xml"), "");
    EXPECT_EQ(text::charsetOf(""), "");
}

}  // namespace
