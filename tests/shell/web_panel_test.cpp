/*
 * Runs the app on a simulated device and checks what leaves an open article or a banner: share
 * pages, mail links, the feedback mail and the report on an advertisement. ShareRig brings the app
 * to an open article; a test then taps a button, lets simulated time pass, and reads the screen
 * state, the web views, the opened URLs or the requests sent. Two web views matter, the article
 * and the panel, and the article is detached while the panel or a notice is up. Screen state
 * changes at once, but the panel is looked at after 400 ms, so the order of taps and advances
 * counts.
 */
#include <gtest/gtest.h>

#include "news/article_view.h"
#include "news/banners.h"
#include "news/front_page.h"
#include "platform/form_codec.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// An article open whose link has a query of two parameters.
struct ShareRig {
    // The order matters: the edition XML is built from ed at the moment of the call, so it is
    // routed again once bron is set. The constructor ends with the first front page row tapped and
    // 1200 ms gone by, which leaves the article open.
    ShareRig() {
        EditionFixture ed;
        ed.banners = 1;
        routeEdition(rig, ed);
        rig.device->net().route(feedUrl("Algemeen"),
                                sim::Reply::ok(itemsXml({{"Kaas & wijn op de markt", "12-06-2014 10:00",
                                                          "http://127.0.0.1:8470/a.php?id=7&bron=app",
                                                          "<p>x</p>", "", "", "0"}})));
        ed.cats[0].bron = "1";
        rig.device->net().route(std::string(kBase) + "testXML/*", sim::Reply::ok(editionXml(ed)));
        rig.start();
        rig.device->advance(4000);
        tapCentre(*rig.device, *rig.app->run().voorpagina.rows()[0].node);
        rig.device->advance(1200);
    }
    // The views are told apart by index alone: the article's must exist first, and panel() may be
    // called only once there is a second one.
    sim::SimWebView& article() { return *rig.device->webViews()[0]; }
    sim::SimWebView& panel() { return *rig.device->webViews()[1]; }
    void button(const char* name) { tapCentre(*rig.device, *rig.app->run().display.itemnav->child(name)); }
    AppRig rig;
};

TEST(Sharing, FacebookOpensTheSharerInThePanelAndBackShowsTheArticleAgain) {
    ShareRig s;
    auto& app = *s.rig.app;
    ASSERT_EQ(app.nav().scherm, state::Scherm::artikelVoorpagina);
    s.button("fb_btn");
    EXPECT_EQ(app.nav().scherm, state::Scherm::delen);
    EXPECT_FALSE(s.article().attached());
    // The article is gone straight after the tap, while the panel is expected after this wait.
    s.rig.device->advance(400);
    EXPECT_TRUE(s.panel().attached());
    // The & inside the link must become %26. Left bare, it would end the value of u at id=7 and
    // make bron a parameter of the sharer itself.
    EXPECT_EQ(s.panel().location(),
              "http://127.0.0.1:8470/sharer/sharer.php?u=http://127.0.0.1:8470/a.php?id=7%26bron=app");
    s.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(app.nav().scherm, state::Scherm::artikelVoorpagina);
    EXPECT_FALSE(s.panel().attached());
    EXPECT_EQ(s.panel().html(), "");  // emptied, so the next opening never shows this page
    s.rig.device->advance(400);
    EXPECT_TRUE(s.article().attached());
    EXPECT_FALSE(app.lader().ladernu);
}

TEST(Sharing, TwitterAndMailCarryTheLinkWholeAndTheTitleAsOneValue) {
    ShareRig s;
    // Mail goes out as an opened URL and not through the panel, so the article stays the current
    // screen and the same rig can go on to the Twitter button.
    s.button("mail_btn");
    ASSERT_EQ(s.rig.device->openedUrls().size(), 1U);
    // The title holds an & of its own: unescaped, the subject would stop after "Kaas" and the rest
    // would be read as another field.
    EXPECT_EQ(s.rig.device->openedUrls()[0],
              "mailto:?subject=Kaas%20%26%20wijn%20op%20de%20markt&body=http://127.0.0.1:8470/"
              "a.php%3Fid=7%26bron=app");
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::artikelVoorpagina);
    s.button("twitter_btn");
    s.rig.device->advance(400);
    EXPECT_EQ(s.panel().location(),
              "http://127.0.0.1:8470/intent/tweet?url=http://127.0.0.1:8470/a.php%3Fid=7%26bron=app"
              "&text=Kaas%20%26%20wijn%20op%20de%20markt");
}

TEST(Sharing, ButtonsDoNothingWhileTheArticleSlidesIn) {
    ShareRig s;
    // The rig has already opened the article, so it is closed and opened again to catch it on its
    // way in.
    s.rig.device->key(platform::SystemKey::Back);
    s.rig.device->advance(500);
    tapCentre(*s.rig.device, *s.rig.app->run().voorpagina.rows()[0].node);
    // At 800 ms the opening is still going on; the rig itself allows 1200. The assertion on
    // berichtbezig proves the tap falls within it.
    s.rig.device->advance(800);
    ASSERT_TRUE(s.rig.app->nav().berichtbezig);
    s.button("fb_btn");
    EXPECT_NE(s.rig.app->nav().scherm, state::Scherm::delen);
}

TEST(BannerPanel, ATapOpensTheTargetAndClosingReportsTheWholeSecondsShown) {
    // The two times lie on either side of the rounding point: 2400 ms is reported as 2 seconds,
    // 2500 ms as 3, so seconds are rounded to the nearest and not cut off.
    for (const auto& [shownMs, seconds] : {std::pair{2400.0, "2"}, std::pair{2500.0, "3"}}) {
        ShareRig s;
        auto& app = *s.rig.app;
        // The banner is tapped on the front page, so the article has to be closed first.
        s.rig.device->key(platform::SystemKey::Back);
        s.rig.device->advance(500);
        auto banner = app.run().banners.rows()[0];
        tapCentre(*s.rig.device, *banner);
        EXPECT_EQ(app.nav().scherm, state::Scherm::advertentie);
        s.rig.device->advance(400);
        EXPECT_EQ(s.panel().location(), std::string(kBase) + "ad?id=200");
        EXPECT_FALSE(app.nav().Alklik);
        // 400 ms have passed since the tap, so the rest brings the total to shownMs: 2000 more for
        // 2400.
        s.rig.device->advance(shownMs - 400);
        auto panel = app.root().child("delenf");
        ASSERT_TRUE(panel);
        tapCentre(*s.rig.device, *panel->find("widgetbalk.terug_btn"));
        EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
        s.rig.device->advance(400);
        const auto reports = s.rig.device->net().requestsTo(std::string(kBase) + "app_bi.php");
        ASSERT_FALSE(reports.empty());
        // The fields are read by position, so their order in the report is checked along with
        // their names and values.
        const auto fields = platform::decodeForm(reports.back().body);
        EXPECT_EQ(fields[0].second, "advertentie");
        EXPECT_EQ(fields[5], (std::pair<std::string, std::string>{"advertentie", "200"}));
        EXPECT_EQ(fields[6], (std::pair<std::string, std::string>{"tijd", seconds}));
    }
}

TEST(FeedbackMail, SubjectNamesTheEditionAndThePlatform) {
    ShareRig s;
    as<modules::ModuleHost>(*s.rig.app).meningMail2();
    EXPECT_EQ(s.rig.device->openedUrls().back(),
              "mailto:redactie@example.org?subject=Mening appDe Zandvoeter(and)");
}

}  // namespace

namespace {

// Without a mail program the reader gets the notice "Uw mening" gives, with the article's link;
// the article makes way for it and comes back when it goes, by its OK or by the back key.
TEST(Sharing, MailWithoutAMailProgramShowsTheArticlesLinkInANotice) {
    for (const bool byBack : {false, true}) {
        ShareRig s;
        auto& app = *s.rig.app;
        // Must be set before the tap, since the tap is what tries to open the mailto: link.
        s.rig.device->setNoHandlerFor("mailto:");
        s.button("mail_btn");
        ASSERT_NE(app.run().melding, nullptr) << byBack;
        // Here the link is text to be read, so its & stands unescaped, unlike in the mail and
        // share URLs.
        EXPECT_EQ(app.run().melding->childAs<stage::TextField>("tekst_txt")->text(),
                  "Er is geen e-mailprogramma op dit toestel. De link van dit bericht is "
                  "http://127.0.0.1:8470/a.php?id=7&bron=app");
        EXPECT_FALSE(s.article().attached());  // it would cover the notice
        if (byBack) {
            // The key has to report itself as handled, and the screen checked below is still the
            // article: back closes the notice without also leaving the article.
            EXPECT_TRUE(s.rig.device->key(platform::SystemKey::Back));
        } else {
            tapCentre(*s.rig.device, *app.run().melding->child("ok_btn"));
        }
        EXPECT_EQ(app.run().melding, nullptr);
        // No time is advanced here: the article is back at once, whereas after the panel it is
        // checked 400 ms later.
        EXPECT_TRUE(s.article().attached());
        EXPECT_EQ(app.nav().scherm, state::Scherm::artikelVoorpagina);
    }
}

}  // namespace
