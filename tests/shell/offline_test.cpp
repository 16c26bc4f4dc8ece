#include <gtest/gtest.h>

#include "edition/kept_reading.h"
#include "edition/statistics.h"
#include "modules/tip_wizard.h"
#include "news/article_view.h"
#include "news/category_window.h"
#include "news/front_page.h"
#include "news/load_state.h"
#include "news/scroll_list.h"
#include "platform/form_codec.h"
#include "stage/access.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"
#include "text/base64.h"

namespace {

using namespace testing_support;
using state::Scherm;

std::string titleOf(const stage::Node::Ptr& row) {
    auto t = row ? row->childAs<stage::TextField>("titel_txt") : nullptr;
    return t ? t->text() : "";
}

std::string noteOf(shell::appbasis& app) {
    auto band = app.root().child("offlinebalk");
    auto t = band ? band->childAs<stage::TextField>("tekst_txt") : nullptr;
    return t && band->parent() ? t->text() : "";
}

// A first start on Saturday 2 January at 14:05 with the server there, the list "Cultuur" (no
// front-page block) opened; then a start the next morning with no server at all.
struct OfflineRig {
    explicit OfflineRig(int banners = 0) {
        ed.banners = banners;
        ed.cats.push_back({"Cultuur", ""});
        routeEdition(rig, ed);
        rig.startOnFrontPage();
        openCategory(4);
        rig.options.start = {2027, 1, 3, 10, 30, 0, 0};
        rig.restartProcess();
        rig.device->net().route("http://127.0.0.1:*", sim::Reply::ioError());
        // The device's HTTP cache still gives the pictures.
        rig.device->net().route(std::string(kBase) + "img/*",
                                sim::Reply::okTyped(pictureBytes(160, 120), "image/png"));
    }
    shell::appbasis& app() { return *rig.app; }
    void openCategory(std::size_t i) {
        app().naarCat();
        rig.device->advance(1500);
        tapCentre(*rig.device, *app().run().categorie.keuzeRijen()[i].node);
        rig.device->advance(3000);
    }
    // The server is back, with new titles in the first block; `editie` replaces its edition file.
    void serverBack(std::optional<std::string> editie = std::nullopt) {
        rig.device->net().clearRoutes();
        routeEdition(rig, ed);
        if (editie) rig.device->net().route(std::string(kBase) + "testXML/*", sim::Reply::ok(*editie));
        rig.device->net().route(feedUrl("Algemeen"), sim::Reply::ok(rssXml(rssItems(5, "Vers"))));
    }
    static sim::SimOptions saturday() {
        sim::SimOptions o;
        o.start = {2027, 1, 2, 14, 5, 0, 0};
        return o;
    }
    EditionFixture ed;
    AppRig rig{saturday()};
};

TEST(Offline, TheFrontPageComesFromTheKeptCopyWithAQuietNoteThatIsReadOut) {
    OfflineRig o;
    o.rig.start();
    o.rig.device->advance(8000);
    auto& app = o.app();
    EXPECT_EQ(app.run().errorbericht, nullptr);
    ASSERT_TRUE(app.run().voorpagina.ladenklaar());
    ASSERT_EQ(app.run().voorpagina.rows().size(), 12U);
    EXPECT_EQ(titleOf(app.run().voorpagina.rows()[0].node), "Algemeen 1");
    EXPECT_EQ(titleOf(app.run().voorpagina.rows()[3].node), "Sport 1");
    EXPECT_EQ(noteOf(app), "Offline - bijgewerkt zaterdag 14:05");
    auto band = app.root().child("offlinebalk");
    EXPECT_EQ(band->child("tekst_txt")->access().role, stage::Role::Alert);
    // Under the top bar, which stays over it.
    EXPECT_EQ(band->y(), 66.67);
    const auto& all = app.root().children();
    EXPECT_LT(std::find(all.begin(), all.end(), band),
              std::find(all.begin(), all.end(), app.run().display.bovenbalk));
}

TEST(Offline, ArticlesAndAListReadBeforeOpenFromTheKeptCopy) {
    OfflineRig o;
    o.rig.start();
    o.rig.device->advance(8000);
    auto& app = o.app();
    tapCentre(*o.rig.device, *app.run().voorpagina.rows()[1].node);
    o.rig.device->advance(1200);
    EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
    const std::string html = o.rig.device->webViews()[0]->html();
    EXPECT_NE(html.find("Algemeen 2"), std::string::npos);
    // The picture from the device's cache, inside the page.
    EXPECT_NE(html.find("<img src=\"data:image/png;base64," + text::base64(pictureBytes(160, 120)) + "\""),
              std::string::npos)
        << html.substr(0, 400);
    o.rig.device->key(platform::SystemKey::Back);
    o.rig.device->advance(1500);
    o.openCategory(4);
    EXPECT_EQ(app.nav().scherm, Scherm::categorie);
    ASSERT_EQ(app.run().categorie.rijen().size(), 5U);
    EXPECT_EQ(titleOf(app.run().categorie.rijen()[0].node), "Cultuur 1");
    EXPECT_FALSE(app.run().categorie.laadstaat().hasFailed());
}

TEST(Offline, NothingKeptShowsTheConnectionMessage) {
    AppRig rig;
    rig.device->net().route("http://127.0.0.1:*", sim::Reply::ioError());
    rig.start();
    rig.device->advance(8000);
    EXPECT_NE(rig.app->run().errorbericht, nullptr);
    EXPECT_EQ(noteOf(*rig.app), "");
}

// The server is asked again after 2, 4, 8 ... s; once it answers the front page is rebuilt with
// the new items and the note goes. Each reply fails 10 ms after its request.
TEST(Offline, TriesWithGrowingPausesThenRefreshesAndDropsTheNote) {
    OfflineRig o;
    o.rig.start();
    o.rig.device->advance(8000);
    const auto edition = std::string(kBase) + "testXML/";
    o.rig.device->advance(30'000);
    // The start's own ask, then the tries: 2 s after the note, then 4, 8 and 16 s after each failure.
    const auto asks = o.rig.device->net().requestsTo(edition);
    ASSERT_EQ(asks.size(), 5U);
    for (std::size_t i = 1; i + 1 < asks.size(); ++i) {
        EXPECT_DOUBLE_EQ(asks[i + 1].atMs - asks[i].atMs,
                         news::LoadState::pauseMs(static_cast<int>(i) + 1) + 10)
            << i;
    }
    EXPECT_NE(noteOf(o.app()), "");
    o.serverBack();
    o.rig.device->advance(70'000);
    auto& app = o.app();
    EXPECT_EQ(noteOf(app), "");
    EXPECT_EQ(app.nav().scherm, Scherm::voorpagina);
    ASSERT_FALSE(app.run().voorpagina.rows().empty());
    EXPECT_EQ(titleOf(app.run().voorpagina.rows()[0].node), "Vers 1");
    // Back: no more tries.
    const auto after = o.rig.device->net().requestsTo(edition).size();
    o.rig.device->advance(120'000);
    EXPECT_EQ(o.rig.device->net().requestsTo(edition).size(), after);
}

// A reader in an article stays there when the server comes back; the front page is rebuilt when
// they go back to it.
TEST(Offline, AReaderInAnArticleIsNotMovedWhenTheServerIsBack) {
    OfflineRig o;
    o.rig.start();
    o.rig.device->advance(8000);
    auto& app = o.app();
    tapCentre(*o.rig.device, *app.run().voorpagina.rows()[0].node);
    o.rig.device->advance(1200);
    o.serverBack();
    o.rig.device->advance(40'000);
    EXPECT_EQ(noteOf(app), "");
    EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
    EXPECT_EQ(titleOf(app.run().voorpagina.rows()[0].node), "Algemeen 1");
    o.rig.device->key(platform::SystemKey::Back);
    o.rig.device->advance(5000);
    EXPECT_EQ(app.nav().scherm, Scherm::voorpagina);
    EXPECT_EQ(titleOf(app.run().voorpagina.rows()[0].node), "Vers 1");
}

std::string textOf(const stage::Node::Ptr& node, const std::string& path) {
    auto t = node ? node->childAs<stage::TextField>(path) : nullptr;
    return t ? t->text() : "";
}

// What the reader sees of the edition in force, from the front page: block 2's header, the banners
// shown on the front page (their numbers) and the category choice.
struct EditionSeen {
    std::string kop2;
    std::vector<std::string> banners;
    std::vector<std::string> keuze;
    bool operator==(const EditionSeen&) const = default;
};

EditionSeen seen(OfflineRig& o) {
    auto& app = o.app();
    EditionSeen e;
    e.kop2 = textOf(app.run().voorpagina.kop(2), "categorie_txt");
    for (const auto& c : app.run().voorpagina.pane().children()) {
        auto nr = c->childAs<stage::TextField>("nr");
        if (nr && c->child("urlt") && c->visible()) e.banners.push_back(nr->text());
    }
    std::sort(e.banners.begin(), e.banners.end());
    app.naarCat();
    o.rig.device->advance(1500);
    for (const auto& r : app.run().categorie.keuzeRijen()) e.keuze.push_back(textOf(r.node, "cat_txt"));
    return e;
}

// Started from the kept edition, a reader in an article or on the front page when the server comes
// back: with another edition its category table and banners are in force (on the front page at
// once, from an article when they go back), the same or an unreadable file changes nothing.
TEST(Offline, TheServersEditionIsPutInForceWhenItIsBackWithoutMovingTheReader) {
    const std::vector<std::string> kept{"Algemeen", "Sport", "Ontspanning", "Laatste nieuws", "Cultuur"};
    const std::vector<std::string> fresh{"Algemeen", "Strand", "Ontspanning", "Laatste nieuws", "Cultuur"};
    struct Case {
        const char* name;
        bool inArticle;
        bool other;
        std::optional<std::string> reply;
        bool noteGoes;
        EditionSeen expected;
    };
    for (const auto& c :
         {Case{"another edition", true, true, std::nullopt, true, {"Strand", {"200", "201"}, fresh}},
          Case{"another edition, on the front page",
               false,
               true,
               std::nullopt,
               true,
               {"Strand", {"200", "201"}, fresh}},
          Case{"the same edition", true, false, std::nullopt, true, {"Sport", {"200"}, kept}},
          Case{"an unreadable reply",
               true,
               true,
               "<uitgave><algemeen><item>",
               false,
               {"Sport", {"200"}, kept}}}) {
        SCOPED_TRACE(c.name);
        OfflineRig o(1);
        o.rig.start();
        o.rig.device->advance(8000);
        auto& app = o.app();
        const auto in = c.inArticle ? Scherm::artikelVoorpagina : Scherm::voorpagina;
        if (c.inArticle) tapCentre(*o.rig.device, *app.run().voorpagina.rows()[0].node);
        o.rig.device->advance(1200);
        ASSERT_EQ(app.nav().scherm, in);
        const std::string article = o.rig.device->webViews()[0]->html();
        const auto bannerRows = app.run().banners.rows();
        if (c.other) {
            o.ed.cats[1].naam = "Strand";
            o.ed.banners = 2;
        }
        o.serverBack(c.reply);
        o.rig.device->advance(40'000);
        EXPECT_EQ(noteOf(app).empty(), c.noteGoes);
        EXPECT_EQ(app.nav().scherm, in);
        EXPECT_EQ(o.rig.device->webViews()[0]->html(), article);
        // The banner rows stay the ones shown unless another edition came.
        EXPECT_EQ(app.run().banners.rows() == bannerRows, c.expected.banners.size() == 1);
        if (c.inArticle) o.rig.device->key(platform::SystemKey::Back);
        o.rig.device->advance(5000);
        ASSERT_EQ(app.nav().scherm, Scherm::voorpagina);
        ASSERT_EQ(app.run().voorpagina.rows().size(), 12U);
        EXPECT_EQ(titleOf(app.run().voorpagina.rows()[3].node), c.expected.kop2 + " 1");
        EXPECT_EQ(seen(o), c.expected);
    }
}

TEST(Offline, TheNoteSaysTheDayAndTimeOfTheFetchOrTheDateAWeekOn) {
    const platform::LocalDateTime now{2027, 1, 3, 10, 30, 0, 0};  // a Sunday
    constexpr double kMinute = 60'000;
    constexpr double kWeek = 7 * 24 * 60 * kMinute;
    const std::pair<double, const char*> cases[] = {
        {0, "zondag 10:30"},
        {30 * kMinute + 1000, "zondag 09:59"},
        {(10 * 60 + 31) * kMinute, "zaterdag 23:59"},
        {kWeek - kMinute, "zondag 10:31"},
        {kWeek, "27-12-2026 10:30"},
    };
    for (auto [age, text] : cases) EXPECT_EQ(edition::bijgewerktOm(now, age), text) << age;
}

}  // namespace

// Once the front page is complete, the large picture of each of its rows and of each slider item
// is asked for once, one at a time; an article's picture beyond the rows is not.
TEST(Offline, TheFrontPagesLargePicturesAreFetchedOnceAfterItIsComplete) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.start();
    auto asked = [&](const std::string& cat, const char* kind, int i) {
        return rig.device->net().requestsTo(std::string(kBase) + "img/" + cat + kind + std::to_string(i) +
                                            ".jpg");
    };
    auto large = [&](const std::string& cat, int i) { return asked(cat, "g", i).size(); };
    rig.device->advance(8000);
    ASSERT_TRUE(rig.app->run().voorpagina.compleet());
    double lastThumbnail = 0;
    double firstLarge = 1e18;
    for (const char* cat : {"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"}) {
        for (int i = 1; i <= 3; ++i) {
            ASSERT_EQ(large(cat, i), 1U) << cat << i;
            lastThumbnail = std::max(lastThumbnail, asked(cat, "k", i).at(0).atMs);
            firstLarge = std::min(firstLarge, asked(cat, "g", i)[0].atMs);
        }
        EXPECT_EQ(large(cat, 4), 0U) << cat;
    }
    EXPECT_GT(firstLarge, lastThumbnail) << "not before the front page is complete";
    static_cast<news::ScrollListHost&>(*rig.app).verversnu();
    rig.device->advance(8000);
    EXPECT_EQ(large("Algemeen", 1), 1U) << "once";
}

// In an article read offline the one beside it opens from the kept list; sharing needs the network and
// says so instead of opening an empty page.
TEST(Offline, PagingWorksAndSharingSaysItNeedsTheNetwork) {
    OfflineRig o;
    o.rig.start();
    o.rig.device->advance(8000);
    auto& app = o.app();
    tapCentre(*o.rig.device, *app.run().voorpagina.rows()[0].node);
    o.rig.device->advance(1500);
    tapCentre(*o.rig.device, *app.run().display.itemnav->child("vorigItem_btn"));
    o.rig.device->advance(1500);
    EXPECT_NE(o.rig.device->webViews()[0]->html().find("Algemeen 2"), std::string::npos);
    for (const char* share : {"fb_btn", "twitter_btn"}) {
        SCOPED_TRACE(share);
        tapCentre(*o.rig.device, *app.run().display.itemnav->child(share));
        o.rig.device->advance(500);
        EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
        auto melding = app.run().melding;
        ASSERT_TRUE(melding);
        EXPECT_EQ(melding->childAs<stage::TextField>("tekst_txt")->text(),
                  "Delen kan nu niet: er is geen verbinding met internet. Probeer het opnieuw als u weer "
                  "online bent.");
        tapCentre(*o.rig.device, *melding->child("ok_btn"));
        EXPECT_EQ(app.run().melding, nullptr);
    }
    EXPECT_TRUE(o.rig.device->net().requestsTo(std::string(kBase) + "sharer/").empty());
}

// Reports made without a connection are kept and sent once the server answers, each once; a
// restart does not send them again.
TEST(Offline, ReportsMadeOfflineAreSentLaterOnceEach) {
    OfflineRig o;
    o.rig.start();
    o.rig.device->advance(8000);
    const std::string reports = std::string(kBase) + "app_bi.php";
    const auto before = o.rig.device->net().requestsTo(reports).size();
    o.openCategory(4);               // "categorie", no reply
    o.rig.device->setActive(false);  // "sluiten", no reply
    o.rig.device->advance(100);
    const auto keptKeys = o.rig.device->kept().keys(edition::Statistics::kKeptPrefix);
    ASSERT_EQ(keptKeys.size(), 2U);
    // The device identifier is not kept with them; it goes with them when they are sent.
    EXPECT_EQ(o.rig.device->kept().find(keptKeys[0])->bytes.find("AppGUID"), std::string::npos);
    o.serverBack();
    o.rig.device->net().route(reports, sim::Reply::ok("ok"));
    const double back = o.rig.device->stage().now();
    o.rig.device->setActive(true);
    o.rig.device->setActive(false);  // a report that gets through, then the kept ones
    o.rig.device->advance(2000);
    std::vector<std::string> sent;
    for (const auto& r : o.rig.device->net().requestsTo(reports)) {
        if (r.atMs < back) continue;
        const auto fields = platform::decodeForm(r.body);
        sent.push_back(fields.front().second);
        const auto guid =
            std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.first == "AppGUID"; });
        ASSERT_NE(guid, fields.end());
        EXPECT_EQ(guid->second, o.app().opgeslagen().AppGUID.value_or("-"));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"sluiten", "categorie", "sluiten"}));
    EXPECT_TRUE(o.rig.device->kept().keys(edition::Statistics::kKeptPrefix).empty());
    EXPECT_GT(o.rig.device->net().requestsTo(reports).size(), before);
    o.rig.restartProcess();
    routeEdition(o.rig, o.ed);
    o.rig.device->net().route(reports, sim::Reply::ok("ok"));
    o.rig.startOnFrontPage();
    for (const auto& r : o.rig.device->net().requestsTo(reports))
        EXPECT_NE(platform::decodeForm(r.body).front().second, "categorie") << "sent again after the restart";
}

// A tip kept from before: once the server answers again, the reader is told it can go now.
TEST(Offline, AKeptTipIsOfferedWhenTheServerIsBack) {
    OfflineRig o;
    o.rig.device->kept().keep({{modules::tipwidget::kBewaardeTip, "titel=Boom&artikel=Op+de+weg",
                                "application/x-www-form-urlencoded", 0}});
    o.rig.start();
    o.rig.device->advance(8000);
    EXPECT_EQ(o.app().run().melding, nullptr) << "not while the server is away";
    o.serverBack();
    o.rig.device->advance(40'000);
    auto melding = o.app().run().melding;
    ASSERT_TRUE(melding);
    EXPECT_EQ(melding->childAs<stage::TextField>("tekst_txt")->text(),
              "Je tip is nog niet verstuurd. Open Nieuwstip in het menu om hem alsnog te versturen.");
}
