/*
 * Sends one title encoded in windows-1252 through the running app and through its readers, and
 * expects it back as UTF-8. inCp1252 turns a fixture document into such bytes, and the tests
 * compare what comes out with kRead. The charset is named now in the XML declaration, now only in
 * the content type, so both sources are covered.
 */
#include <gtest/gtest.h>

#include "edition/edition_file.h"
#include "modules/tweet_feed.h"
#include "news/front_page.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// A title as Dutch sites send it in windows-1252, and as it must read.
const std::string kCp1252 =
    "Caf\xE9 \x93"
    "De Golf\x94 \x80"
    "5";
// Bytes 0x93, 0x94 and 0x80 are control codes in strict ISO-8859-1, so the quotes and the euro
// sign come out only if that label is read as windows-1252. The literals are split because \x9C
// followed by De would be taken as one longer hex escape.
const std::string kRead =
    "Caf\xC3\xA9 \xE2\x80\x9C"
    "De Golf\xE2\x80\x9D \xE2\x82\xAC"
    "5";

// The fixture's UTF-8 document with its declaration replaced and "TITEL" written in windows-1252.
std::string inCp1252(std::string xml, const std::string& declaration) {
    // The document must have a declaration and contain TITEL, of which only the first is replaced.
    xml.replace(0, xml.find("?>") + 2, declaration);
    return xml.replace(xml.find("TITEL"), 5, kCp1252);
}

TEST(TextEncoding, AFeedInWindows1252ShowsItsTitlesOnTheFrontPage) {
    struct Case {
        const char* what;
        std::string declaration;
        std::string contentType;
    };
    for (const Case& c : {
             Case{"declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "text/xml"},
             Case{"charset in the HTTP header only", "<?xml version=\"1.0\"?>",
                  "application/rss+xml; charset=windows-1252"},
         }) {
        SCOPED_TRACE(c.what);
        AppRig rig;
        routeEdition(rig, EditionFixture{});
        auto items = rssItems(5, "Algemeen");
        items[0].title = "TITEL";
        // Routed after the edition's fixtures and before the start, so the first request already
        // gets these bytes.
        rig.device->net().route(feedUrl("Algemeen"),
                                sim::Reply::okTyped(inCp1252(rssXml(items), c.declaration), c.contentType));
        rig.start();
        rig.device->advance(4000);
        const auto& rows = rig.app->run().voorpagina.rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].node->childAs<stage::TextField>("titel_txt")->text(), kRead);
    }
}

TEST(TextEncoding, EveryReaderDecodesBeforeParsing) {
    const std::string latin = "<?xml version=\"1.0\" encoding=\"latin1\"?>";
    EditionFixture ed;
    ed.statements = {{"4", "TITEL"}};
    // Here only the content type names the charset; for the tweets below only the declaration
    // does.
    const auto edition = edition::readEditionFile(inCp1252(editionXml(ed), "<?xml version=\"1.0\"?>"),
                                                  "text/xml; charset=iso-8859-1");
    ASSERT_TRUE(edition);
    EXPECT_EQ(edition->stellingen[0]->stelling, kRead);

    const auto tweets = modules::readTweets(
        inCp1252(
            R"(<?xml version="1.0"?><r><statuses><item><text>TITEL <em>x</em></text></item></statuses></r>)",
            latin),
        20);
    ASSERT_EQ(tweets.size(), 1U);
    EXPECT_EQ(tweets[0].text, kRead + " <em>x</em>");
}

}  // namespace
