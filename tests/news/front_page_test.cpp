#include <gtest/gtest.h>

#include "news/article_view.h"
#include "news/front_page.h"
#include "news/item_rows.h"
#include "news/scroll_list.h"
#include "ports/sim/sim_views.h"
#include "stage/picture.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// Addresses in the order of asking, so that positions can be compared.
std::vector<std::string> urlsOf(const AppRig& rig) {
    std::vector<std::string> out;
    for (const auto& r : rig.device->net().requests()) out.push_back(r.url);
    return out;
}

// An address that was not asked for gives the size of the list, one past the last position.
std::size_t indexOf(const std::vector<std::string>& urls, const std::string& url) {
    return static_cast<std::size_t>(std::find(urls.begin(), urls.end(), url) - urls.begin());
}

TEST(FrontPage, BlocksLoadInTurnThenThumbnailsThenTheSplashGoes) {
    AppRig rig;
    EditionFixture ed;
    routeEdition(rig, ed);
    // Block 4 as a ready list with a tip, a picture address that stands for none, and only two items.
    rig.device->net().route(
        feedUrl("Laatste nieuws"),
        sim::Reply::ok(itemsXml({{"Tip van een lezer", "12-06-2014 10:00", "l", "<p>x</p>",
                                  std::string(kBase) + "pic.php?id=0", "", "1"},
                                 {"Gewoon", "12-06-2014 09:00", "l", "<p>y</p>", "", "", "0"}})));
    ed.cats[3].bron = "1";
    rig.device->net().route(std::string(kBase) + "testXML/*", sim::Reply::ok(editionXml(ed)));
    rig.start();
    rig.device->advance(3000);
    auto& app = *rig.app;
    auto& vp = app.run().voorpagina;
    ASSERT_TRUE(vp.ladenklaar());
    const auto urls = urlsOf(rig);
    const auto b1 = indexOf(urls, feedUrl("Algemeen")), b2 = indexOf(urls, feedUrl("Sport")),
               b3 = indexOf(urls, feedUrl("Ontspanning")), b4 = indexOf(urls, feedUrl("Laatste nieuws"));
    EXPECT_LT(b1, b2);
    EXPECT_LT(b2, b3);
    EXPECT_LT(b3, b4);
    const auto firstPicture = indexOf(urls, std::string(kBase) + "img/Algemeenk1.jpg");
    EXPECT_GT(firstPicture, b4);  // thumbnails only after the last block
    EXPECT_EQ(std::count_if(urls.begin(), urls.end(),
                            [](const auto& u) { return u.find("id=0") != std::string::npos; }),
              0);

    ASSERT_EQ(vp.rows().size(), 3U * 3 + 2);
    for (std::size_t i = 0; i < vp.rows().size(); ++i) {
        const auto& row = vp.rows()[i];
        const int block = static_cast<int>(i / 3) + 1;
        EXPECT_EQ(row.cat, block);
        EXPECT_DOUBLE_EQ(row.node->y(),
                         app.indeling().catby[static_cast<std::size_t>(block - 1)] + 68.0 * row.klik);
        EXPECT_TRUE(row.node->cacheAsBitmap());
    }
    const auto& tipRow = vp.rows()[9].node;
    EXPECT_EQ(tipRow->childAs<stage::TextField>("titel_txt")->text(), "Tip van een lezer");
    EXPECT_EQ(tipRow->childAs<stage::TextField>("datumtijd_txt")->text(), "12-06-2014 10:00");
    EXPECT_TRUE(tipRow->child("tip")->visible());
    EXPECT_TRUE(tipRow->child("geenpic")->visible());
    EXPECT_FALSE(vp.rows()[0].node->child("tip")->visible());
    EXPECT_FALSE(vp.rows()[0].node->child("flits")->visible());
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(vp.kop(k)->visible());

    EXPECT_TRUE(app.lader().gestart);
    EXPECT_EQ(app.run().startlogo->parent(), nullptr);
    EXPECT_FALSE(app.lader().ladernu);
    EXPECT_EQ(app.run().display.scrolllijst->x(), 0);
    EXPECT_EQ(app.run().display.bovenbalk->x(), 0);
    EXPECT_EQ(app.nav().interkeus, state::Gebaar::los);
    EXPECT_DOUBLE_EQ(app.run().startlogo->find("lader.balk")->width(), 300);
    EXPECT_EQ(app.lijsten()[5].size(), 10U);  // the slider list filled alongside
}

TEST(FrontPage, ThumbnailsCoverTheFrameWideAndTall) {
    EXPECT_DOUBLE_EQ(news::coverScale(160, 80, 80, 67), 67.0 / 80);  // height 67, width overflows
    EXPECT_DOUBLE_EQ(news::coverScale(80, 160, 80, 67), 1.0);        // width 80, height overflows
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.device->net().route(std::string(kBase) + "img/Algemeenk1.jpg",
                            sim::Reply::ok(pictureBytes(200, 100)));
    rig.device->net().route(std::string(kBase) + "img/Algemeenk2.jpg",
                            sim::Reply::ok(pictureBytes(100, 200)));
    rig.device->net().route(std::string(kBase) + "img/Algemeenk3.jpg", sim::Reply::status(404));
    rig.start();
    rig.device->advance(4000);
    const auto& rows = rig.app->run().voorpagina.rows();
    auto holder = [&](int i) { return rows[static_cast<std::size_t>(i)].node->find("fotokader.pic_mc"); };
    EXPECT_NEAR(holder(0)->height(), 67, 1e-9);
    EXPECT_NEAR(holder(0)->width(), 134, 1e-9);
    EXPECT_NEAR(holder(1)->width(), 80, 1e-9);
    EXPECT_NEAR(holder(1)->height(), 160, 1e-9);
    EXPECT_EQ(holder(1)->alpha(), 1);
    EXPECT_TRUE(rows[2].node->child("geenpic")->visible());  // a picture that fails shows the mark
    EXPECT_EQ(rows[2].node->child("geenpic")->alpha(), 1);
    EXPECT_EQ(holder(2)->numChildren(), 0U);
    EXPECT_TRUE(rows[0].node->cacheAsBitmap());
}

TEST(FrontPage, FailingLaterBlockIsAskedAgainThreeTimesThenBuiltEmpty) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.device->net().route(feedUrl("Sport"), sim::Reply::ioError(5));
    rig.start();
    rig.device->advance(100);
    auto asked = [&] { return rig.device->net().requestsTo(feedUrl("Sport")); };
    ASSERT_EQ(asked().size(), 1U);
    rig.device->advance(7'100);  // the block's own message then tries on (load_failure_test)
    const auto tries = asked();
    ASSERT_EQ(tries.size(), 4U);
    EXPECT_NEAR(tries[1].atMs - tries[0].atMs, 1005, 1);
    EXPECT_NEAR(tries[2].atMs - tries[1].atMs, 2005, 1);
    EXPECT_NEAR(tries[3].atMs - tries[2].atMs, 4005, 1);
    rig.device->advance(1000);  // the splash fades
    auto& vp = rig.app->run().voorpagina;
    EXPECT_TRUE(vp.ladenklaar());  // the fill went on: the splash ends
    EXPECT_TRUE(rig.app->lader().gestart);
    EXPECT_EQ(vp.rows().size(), 9U);
    EXPECT_EQ(rig.device->net().requestsTo(feedUrl("Ontspanning")).size(), 1U);
}

TEST(FrontPage, FailingFirstBlockKeepsTheSplashAndShowsTheConnectionMessage) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.device->net().route(feedUrl("Algemeen"), sim::Reply::ioError());
    rig.start();
    rig.device->advance(5000);
    auto& app = *rig.app;
    // Block 2's list was asked for with block 1's, but nothing of it is built.
    EXPECT_EQ(rig.device->net().requestsTo(feedUrl("Sport")).size(), 1U);
    EXPECT_TRUE(app.run().voorpagina.rows().empty());
    EXPECT_FALSE(app.run().voorpagina.kop(2)->visible());
    EXPECT_FALSE(app.lader().gestart);
    EXPECT_EQ(app.run().startlogo->parent(), &app.root());
    auto msg = app.run().errorbericht;
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->childAs<stage::TextField>("tekst_txt")->text(),
              "Er kan momenteel geen verbinding met 'De Zandvoeter' worden gemaakt. Controleer de "
              "netwerkverbinding.");
    EXPECT_EQ(app.root().children().back(), msg);
    // A tap anywhere restarts: the edition file is asked for again.
    const auto before = rig.device->net().requestsTo(std::string(kBase) + "testXML/").size();
    rig.device->press(100, 100);
    rig.device->release(100, 100);
    EXPECT_EQ(app.run().errorbericht, nullptr);
    EXPECT_EQ(rig.device->net().requestsTo(std::string(kBase) + "testXML/").size(), before + 1);
    rig.device->press(100, 100);
    rig.device->release(100, 100);
    EXPECT_EQ(rig.device->net().requestsTo(std::string(kBase) + "testXML/").size(), before + 1);
}

TEST(FrontPage, FeedTextIsShownAsPlainText) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.device->net().route(
        feedUrl("Algemeen"),
        sim::Reply::ok(rssXml({{"<b>Vet</b> &amp; <i>schuin</i>", "Tue, 10 JUN 2014 12:34:56 +0200"}})));
    rig.start();
    rig.device->advance(2000);
    const auto& row = rig.app->run().voorpagina.rows()[0].node;
    EXPECT_EQ(row->childAs<stage::TextField>("titel_txt")->text(), "Vet & schuin");
    EXPECT_EQ(rig.app->run().voorpagina.rows().size(), 1U + 3 * 3);  // a block of one item builds one row
}

}  // namespace

namespace {

// The front page built and ready for the finger.
struct TapRig {
    TapRig() {
        routeEdition(rig, EditionFixture{});
        rig.start();
        rig.device->advance(4000);
    }
    // How many articles the taps opened: each opening loads its page in the article view.
    [[nodiscard]] std::size_t opened() const {
        return static_cast<sim::SimWebView&>((*rig.app->run().artikelWebView)).loads();
    }
    // The list and position of the item last opened.
    [[nodiscard]] std::pair<int, int> openedItem() const {
        return {rig.app->run().artikel.lijstnummer(), rig.app->run().artikel.index()};
    }
    // The opened article is shown: its screen is in front.
    [[nodiscard]] bool shown() const { return rig.app->nav().scherm == state::Scherm::artikelVoorpagina; }
    // Press on row i (in canvas units, its centre), move dy units, release.
    void tapRow(std::size_t i, double dy = 0, double holdMs = 50) {
        const auto& row = rig.app->run().voorpagina.rows()[i].node;
        const auto p = row->localToGlobal({200, 34});
        const double v = rig.app->canvas().verhouding;
        rig.device->press(p.x, p.y);
        rig.device->advance(holdMs / 2);
        rig.device->move(p.x, p.y + dy * v);
        rig.device->advance(holdMs / 2);
        rig.device->release(p.x, p.y + dy * v);
    }
    AppRig rig;
};

TEST(FrontPageTap, ReleaseOpensTheRowsItemAfterSevenHundredMilliseconds) {
    TapRig t;
    ASSERT_TRUE(t.rig.app->lader().gestart);
    t.tapRow(4);  // block 2, second row
    ASSERT_EQ(t.opened(), 1U);
    EXPECT_EQ(t.openedItem(), std::make_pair(2, 1));
    EXPECT_TRUE(t.rig.app->nav().Alklik);
    const auto flits = t.rig.app->run().voorpagina.rows()[4].node->child("flits");
    EXPECT_TRUE(flits->visible());  // the highlight stays while the article gets ready
    t.rig.device->advance(699);
    EXPECT_FALSE(t.shown());
    t.rig.device->advance(1);
    ASSERT_TRUE(t.shown());
    EXPECT_FALSE(flits->visible());
    EXPECT_FALSE(t.rig.app->run().scrollList.eenklik().running());  // the delay acts once
    t.rig.device->advance(3000);
    EXPECT_EQ(t.opened(), 1U);
}

TEST(FrontPageTap, ASecondTapWhileTheFirstIsHandledDoesNothing) {
    TapRig t;
    t.tapRow(0);
    t.rig.device->advance(300);
    t.tapRow(1);
    t.rig.device->advance(1000);
    EXPECT_EQ(t.opened(), 1U);
    EXPECT_EQ(t.openedItem(), std::make_pair(1, 0));
    EXPECT_TRUE(t.shown());
    EXPECT_FALSE(t.rig.app->run().voorpagina.rows()[1].node->child("flits")->visible());
}

TEST(FrontPageTap, AFingerThatMovesTenUnitsIsADragNotATap) {
    TapRig t;
    t.tapRow(0, 10);
    t.rig.device->advance(1000);
    EXPECT_EQ(t.opened(), 0U);
    EXPECT_FALSE(t.rig.app->nav().Alklik);
    EXPECT_FALSE(t.rig.app->run().voorpagina.rows()[0].node->child("flits")->visible());
    t.tapRow(0, 9);
    EXPECT_EQ(t.opened(), 1U);
}

TEST(FrontPageTap, TheListScrollsUnderTheFinger) {
    TapRig t;
    auto list = t.rig.app->run().display.scrolllijst;
    const double v = t.rig.app->canvas().verhouding;
    t.rig.device->press(160 * v, 400 * v);
    for (int i = 1; i <= 10; ++i) {
        t.rig.device->advance(20);
        t.rig.device->move(160 * v, (400 - 20 * i) * v);
    }
    t.rig.device->advance(20);  // the list follows on the next frame
    EXPECT_NEAR(list->y(), 66.66666666666 - 200, 1e-6);
    t.rig.device->advance(100);  // held still before lifting: no glide
    t.rig.device->release(160 * v, 200 * v);
    t.rig.device->advance(2000);
    EXPECT_NEAR(list->y(), 66.66666666666 - 200, 1e-6);
    EXPECT_EQ(t.opened(), 0U);
}

}  // namespace

namespace {

// Every block's list goes out at once, yet block 3, whose list comes first, is built only after
// block 2.
TEST(FrontPage, ListsAreAskedForAtOnceAndBuiltInTurn) {
    AppRig rig;
    EditionFixture ed;
    routeEdition(rig, ed);
    rig.device->net().route(feedUrl("Sport"), sim::Reply::ok(rssXml(rssItems(5, "Sport")), 400));
    rig.start();
    rig.device->advance(300);
    auto& vp = rig.app->run().voorpagina;
    for (const char* c : {"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"})
        EXPECT_EQ(rig.device->net().requestsTo(feedUrl(c)).size(), 1U) << c;
    EXPECT_EQ(vp.rows().size(), 3U);
    EXPECT_FALSE(vp.kop(3)->visible());
    rig.device->advance(3000);
    ASSERT_EQ(vp.rows().size(), 12U);
    for (std::size_t i = 0; i < vp.rows().size(); ++i)
        EXPECT_EQ(vp.rows()[i].cat, static_cast<int>(i / 3) + 1);
}

// Thumbnails: four on their way at a time, each address fetched once, shown in build order.
TEST(FrontPage, ThumbnailsFourAtATimeEachAddressOnceShownInOrder) {
    AppRig rig;
    EditionFixture ed;
    routeEdition(rig, ed);
    rig.device->net().route(std::string(kBase) + "img/*", sim::Reply::never());
    rig.start();
    rig.device->advance(3000);
    auto pictureRequests = [&] {
        std::size_t n = 0;
        for (const auto& r : rig.device->net().requests()) n += r.url.find("/img/") != std::string::npos;
        return n;
    };
    EXPECT_EQ(pictureRequests(), news::Thumbnails::kInFlight);

    AppRig again;
    routeEdition(again, ed);
    // Rows 1 and 2 of block 1 share a picture; row 1's comes last.
    auto items = rssItems(5, "Algemeen", std::string(kBase) + "img/Algemeen");
    items[1].smallPic = items[0].smallPic;
    again.device->net().route(feedUrl("Algemeen"), sim::Reply::ok(rssXml(items)));
    again.device->net().route(items[0].smallPic, sim::Reply::ok(pictureBytes(160, 120), 600));
    again.start();
    again.device->advance(400);
    auto shown = [&](std::size_t row) {
        return again.app->run().voorpagina.rows()[row].node->find("fotokader.pic_mc.foto") != nullptr;
    };
    ASSERT_EQ(again.app->run().voorpagina.rows().size(), 12U);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(2));  // in, but waits for the rows before it
    again.device->advance(3000);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_TRUE(shown(i)) << i;
    EXPECT_EQ(again.device->net().requestsTo(items[0].smallPic).size(), 1U);
}

}  // namespace

namespace {

// An edition that names fewer categories than there are blocks: the blocks without one are left
// out, with no header, no request and no message, and the front page is complete without them.
TEST(FrontPage, ABlockWithoutACategoryIsLeftOut) {
    for (const std::size_t named : {3U, 2U, 1U}) {
        AppRig rig;
        EditionFixture ed;
        ed.cats.resize(named);
        ed.banners = 4;  // a banner row after every block
        routeEdition(rig, ed);
        rig.start();
        rig.device->advance(4000);
        auto& vp = rig.app->run().voorpagina;
        ASSERT_TRUE(vp.ladenklaar()) << named;
        EXPECT_EQ(rig.app->run().errorbericht, nullptr) << named;
        EXPECT_EQ(vp.rows().size(), 3 * named) << named;
        rig.device->advance(60000);  // past every retry
        for (std::size_t k = 1; k <= 4; ++k) {
            auto header =
                rig.app->run().display.scrolllijst->find("voorpagina_mc.catbalk" + std::to_string(k));
            ASSERT_TRUE(header) << k;
            EXPECT_EQ(header->visible(), k <= named) << named << " named, block " << k;
            EXPECT_EQ(vp.blokfout(static_cast<int>(k)), nullptr) << named << " named, block " << k;
        }
        for (const auto& r : rig.device->net().requests()) EXPECT_FALSE(r.url.empty()) << named;
        // The list ends where what shows ends: nothing hidden keeps room below it.
        auto pane = rig.app->run().display.scrolllijst->find("voorpagina_mc");
        double shown = 0;
        for (const auto& c : pane->children())
            if (c->visible()) shown = std::max(shown, c->boundsInParent().bottom());
        EXPECT_DOUBLE_EQ(pane->localBounds().bottom(), shown) << named;
    }
}

}  // namespace
