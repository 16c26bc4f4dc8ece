#include <gtest/gtest.h>

#include "news/category_window.h"
#include "news/front_page.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

struct TitleCase {
    const char* feed;     // the title's text in the feed (after the XML is read)
    const char* shown;    // what the reader reads on a row
    const char* page;     // as it stands in the article's page
    const char* subject;  // in the share mail's subject
};

// A feed's title reads the same on the front-page row, in the category list, in the article's
// title and heading and in the share texts.
TEST(Titles, ReadAsTheNewspaperWroteThemEverywhere) {
    const TitleCase cases[] = {
        {"Caf&eacute; &amp; Strand", "Café & Strand", "Café &amp; Strand", "Caf%C3%A9%20%26%20Strand"},
        {"Strand <b>vet</b> en <i>schuin</i>", "Strand vet en schuin", "Strand vet en schuin",
         "Strand%20vet%20en%20schuin"},
        {"&lt;b&gt; als tekst", "<b> als tekst", "&lt;b&gt; als tekst", "%3Cb%3E%20als%20tekst"},
        {"Zon &amp zee", "Zon &amp zee", "Zon &amp;amp zee", "Zon%20%26amp%20zee"},
        {"&#8220;Hoog&#x201D; water", "\u201CHoog\u201D water", "\u201CHoog\u201D water",
         "%E2%80%9CHoog%E2%80%9D%20water"},
    };
    for (const auto& c : cases) {
        AppRig rig;
        EditionFixture ed;
        routeEdition(rig, ed);
        rig.device->net().route(feedUrl("Algemeen"), sim::Reply::ok(rssXml({RssItem{c.feed}})));
        rig.start();
        rig.device->advance(4000);
        auto& app = *rig.app;
        auto row = app.run().voorpagina.rows().at(0).node;
        EXPECT_EQ(row->childAs<stage::TextField>("titel_txt")->text(), c.shown) << c.feed;

        tapCentre(*rig.device, *row);
        rig.device->advance(1200);
        const std::string page = rig.device->webViews()[0]->html();
        EXPECT_NE(page.find(std::string("<title>") + c.page + "</title>"), std::string::npos) << c.feed;
        EXPECT_NE(page.find(std::string("margin:1em 0;\">") + c.page + "</h1>"), std::string::npos)
            << c.feed << "\n"
            << page;
        tapCentre(*rig.device, *app.run().display.itemnav->child("mail_btn"));
        ASSERT_FALSE(rig.device->openedUrls().empty()) << c.feed;
        EXPECT_EQ(rig.device->openedUrls().back().rfind(std::string("mailto:?subject=") + c.subject + "&", 0),
                  0u)
            << rig.device->openedUrls().back();
        rig.device->key(platform::SystemKey::Back);
        rig.device->advance(500);

        app.naarCat();
        tapCentre(*rig.device, *app.run().categorie.keuzeRijen()[0].node);
        rig.device->advance(1500);
        ASSERT_FALSE(app.run().categorie.rijen().empty()) << c.feed;
        EXPECT_EQ(app.run().categorie.rijen()[0].node->childAs<stage::TextField>("titel_txt")->text(),
                  c.shown);
    }
}

}  // namespace
