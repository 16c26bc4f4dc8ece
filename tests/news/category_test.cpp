/*
 * Follows the category screens on a simulated device: the choice list, the window of one category
 * with its banner rows, the list of offers and the full-screen view of one offer. CatRig builds
 * the front page first, and its choose method leads to a category as a user would, by a tap. What
 * the app reports is read back from the form bodies posted to app_bi.php, and what it keeps in
 * memory is judged by counting picture requests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "edition/full_screen_offer.h"
#include "news/article_view.h"
#include "news/category_window.h"
#include "platform/form_codec.h"
#include "stage/picture.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The front page built; categories "Algemeen", "Sport", "Ontspanning", "Laatste nieuws" plus
// "Lezers melden", a ready list of the edition's own.
struct CatRig {
    // The fixture is taken by value because the constructor replaces its extraLists; whatever a
    // caller put there is lost. The screen options must reach AppRig when it is built, hence the
    // initialiser.
    explicit CatRig(EditionFixture ed = {}, int perFeed = 25, sim::SimOptions screen = {}) : rig(screen) {
        ed.extraLists = {{"Lezers melden", std::string(kBase) + "acXML/U13C3.xml"}};
        routeEdition(rig, ed, perFeed);
        rig.device->net().route(std::string(kBase) + "acXML/U13C3.xml", sim::Reply::ok(itemsXml({})));
        rig.start();
        rig.device->advance(4000);
    }
    shell::appbasis& app() { return *rig.app; }
    news::CategoryWindow& win() { return app().run().categorie; }
    // Goes to the choice screen first, so it also works from within another category. The 1500 ms
    // outlast the 700 ms before the chosen category replaces the choice screen, after which its
    // rows can be read.
    void choose(std::size_t i) {
        app().naarCat();
        tapCentre(*rig.device, *win().keuzeRijen()[i].node);
        rig.device->advance(1500);
    }
    std::size_t requestsTo(const std::string& url) { return rig.device->net().requestsTo(url).size(); }
    AppRig rig;
};

// Rows and banner rows of the window, top to bottom, as "r<n>" and "b".
std::vector<std::string> layout(news::CategoryWindow& w) {
    // Pairs sort on y first and on the name when two rows share a y, so the result follows the
    // screen from top to bottom. klik counts from 0, so klik 0 becomes r1.
    std::vector<std::pair<double, std::string>> items;
    for (const auto& r : w.rijen()) items.emplace_back(r.node->y(), "r" + std::to_string(r.klik + 1));
    for (const auto& b : w.bannerRijen()) items.emplace_back(b->y(), "b");
    std::sort(items.begin(), items.end());
    std::vector<std::string> out;
    for (const auto& [y, name] : items) out.push_back(name);
    return out;
}

TEST(CategoryChoice, ListsEveryCategoryInTableOrder) {
    CatRig c;
    c.app().naarCat();
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::catKeus);
    const auto& rows = c.win().keuzeRijen();
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows[4].node->childAs<stage::TextField>("cat_txt")->text(), "Lezers melden");
    EXPECT_DOUBLE_EQ(rows[0].node->y(), 20);
    EXPECT_DOUBLE_EQ(rows[1].node->y(), 20 + rows[0].node->height());
    EXPECT_TRUE(c.app().nav().catluister);
}

TEST(CategoryWindow, ChoosingShowsTheCategoryAfterSevenHundredMilliseconds) {
    CatRig c;
    c.app().naarCat();
    tapCentre(*c.rig.device, *c.win().keuzeRijen()[1].node);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::categorie);
    EXPECT_EQ(c.app().nav().huidigCat, 1);
    // One millisecond short of the switch the choice screen is still there; 400 more bring the
    // clock to 1099, and the category has taken its place.
    c.rig.device->advance(699);
    EXPECT_TRUE(c.app().run().display.scrolllijst->child("catkeus_mc")->visible());
    c.rig.device->advance(400);
    EXPECT_FALSE(c.app().run().display.scrolllijst->child("catkeus_mc")->visible());
    EXPECT_TRUE(c.app().run().display.scrolllijst->child("categorie_mc")->visible());
    EXPECT_FALSE(c.app().nav().Alklik);
    EXPECT_EQ(c.win().rijen().size(), 20U);  // a feed of 25 converts to 20
    EXPECT_EQ(c.app().lijsten()[0].size(), 20U);
}

struct BannerPlaceCase {
    int items;
    int banners;
    std::vector<std::string> expected;
};
class BannerPlaces : public ::testing::TestWithParam<BannerPlaceCase> {};
TEST_P(BannerPlaces, AfterEveryFifthRowTheRestAtTheEnd) {
    EditionFixture ed;
    ed.bannerCats = {{"Sport", GetParam().banners}};
    CatRig c(ed, GetParam().items);
    c.choose(1);
    EXPECT_EQ(layout(c.win()), GetParam().expected);
}
// With 7 items and 3 banners, one follows r5 and the other two, having no tenth row to follow,
// come after r7. With 3 items there is no fifth row and both go to the end. A feed of 25 gives 20
// rows, so 4 banners land after r5, r10, r15 and r20.
INSTANTIATE_TEST_SUITE_P(
    Lists, BannerPlaces,
    ::testing::Values(BannerPlaceCase{7, 3, {"r1", "r2", "r3", "r4", "r5", "b", "r6", "r7", "b", "b"}},
                      BannerPlaceCase{3, 2, {"r1", "r2", "r3", "b", "b"}},
                      BannerPlaceCase{25, 4, {"r1",  "r2", "r3",  "r4",  "r5",  "b",   "r6",  "r7",
                                              "r8",  "r9", "r10", "b",   "r11", "r12", "r13", "r14",
                                              "r15", "b",  "r16", "r17", "r18", "r19", "r20", "b"}}));

TEST(CategoryWindow, ReportsTheViewWithTheBannerCategoryNumberOrZero) {
    CatRig c;
    c.choose(1);  // Sport: banner category number 7
    c.app().naarCat();
    c.choose(0);  // Algemeen: no banner category
    std::vector<std::string> numbers;
    for (const auto& r : c.rig.device->net().requestsTo(std::string(kBase) + "app_bi.php")) {
        // The first field tells the kind of report and the last holds the banner category number.
        // Reports of other kinds go to the same address and are skipped.
        const auto f = platform::decodeForm(r.body);
        if (f[0].second == "categorie") numbers.push_back(f.back().second);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"7", "0"}));
    EXPECT_TRUE(c.win().bannerRijen().empty());
}

TEST(CategoryWindow, ReportsTheBannerCategoryNumberReadAsANumber) {
    // A leading zero, surrounding spaces and a zero fraction disappear, so 07 and 7.0 both become
    // 7, while 2.5 keeps its fraction. Text that is no number gives 0, and so does an empty
    // string.
    struct Case {
        const char* nummer;
        const char* reported;
    };
    for (const Case k : {Case{"07", "7"}, Case{" 12 ", "12"}, Case{"7.0", "7"}, Case{"2.5", "2.5"},
                         Case{"zeven", "0"}, Case{"", "0"}}) {
        SCOPED_TRACE(k.nummer);
        EditionFixture ed;
        ed.bannerCatNumbers = {k.nummer};
        CatRig c(ed);
        c.choose(1);  // Sport
        std::vector<std::string> numbers;
        for (const auto& r : c.rig.device->net().requestsTo(std::string(kBase) + "app_bi.php")) {
            const auto f = platform::decodeForm(r.body);
            if (f[0].second == "categorie") numbers.push_back(f.back().second);
        }
        EXPECT_EQ(numbers, (std::vector<std::string>{k.reported}));
    }
}

TEST(CategoryWindow, BannerPicturesAreLoadedOncePerRun) {
    CatRig c;
    c.choose(1);
    const auto first = c.requestsTo(std::string(kBase) + "img/ban700.png");
    EXPECT_EQ(first, 1U);
    c.app().naarCat();
    c.choose(1);
    EXPECT_EQ(c.requestsTo(std::string(kBase) + "img/ban700.png"), 1U);
    ASSERT_EQ(c.win().bannerRijen().size(), 2U);
    for (const auto& b : c.win().bannerRijen()) EXPECT_TRUE(b->find("pic_mc.beeld"));
}

TEST(CategoryWindow, ARowOpensItsArticleAndBackReturnsToTheList) {
    CatRig c;
    c.choose(2);
    tapCentre(*c.rig.device, *c.win().rijen()[3].node);
    c.rig.device->advance(1200);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::artikelCategorie);
    EXPECT_EQ(c.app().run().artikel.lijstnummer(), 0);
    EXPECT_EQ(c.app().run().artikel.index(), 3);
    EXPECT_FALSE(c.app().run().display.scrolllijst->child("categorie_mc")->visible());
    // Back undoes one step at a time: article to category, category to choice, choice to front
    // page. Closing the article gets 500 ms; the other two steps are checked at once.
    c.rig.device->key(platform::SystemKey::Back);
    c.rig.device->advance(500);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::categorie);
    EXPECT_TRUE(c.app().run().display.scrolllijst->child("categorie_mc")->visible());
    c.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::catKeus);
    c.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::voorpagina);
}

TEST(Offers, ListedInTheDrawnOrderWithoutThoseWhosePictureFails) {
    CatRig c;
    auto& net = c.rig.device->net();
    net.route(std::string(kBase) + "img/ban401.png", sim::Reply::status(404));
    net.route(std::string(kBase) + "xml_proxy.php?url=" + std::string(kBase) + "img/ban401.png",
              sim::Reply::status(404));
    c.app().naarAddF();
    c.rig.device->advance(2000);
    const auto& offers = c.win().aanbiedingen();
    ASSERT_EQ(offers.size(), 2U);
    EXPECT_DOUBLE_EQ(offers[0]->y(), 20);
    // The dropped offer leaves no gap: the two that remain are stacked directly below each other
    // from 20.
    EXPECT_DOUBLE_EQ(offers[1]->y(), 20 + offers[0]->height());
    for (const auto& o : offers) {
        const std::string nr = o->childAs<stage::TextField>("nr")->text();
        EXPECT_NE(nr, "401");
        EXPECT_EQ(o->alpha(), 1);
        EXPECT_EQ(stage::accessibleName(*o->child("BA")), "Advertentie: Adverteerder " + nr);
    }
    EXPECT_TRUE(c.app().nav().addKnop);  // the fill is done: both buttons work again
    EXPECT_TRUE(c.app().nav().catluister);
    const auto loads = net.requests().size();
    c.app().naarVPv();
    c.app().naarAddF();
    c.rig.device->advance(2000);
    EXPECT_EQ(c.win().aanbiedingen().size(), 2U);
    // Pictures shown before come back without loading; only the failed one is tried again.
    std::size_t pictureLoads = 0;
    for (std::size_t i = loads; i < net.requests().size(); ++i) {
        // Adds 1 for an address that starts with img/ban4. A retry through the proxy starts with
        // xml_proxy.php and is not counted, which leaves the one direct retry of 401.
        pictureLoads += net.requests()[i].url.starts_with(std::string(kBase) + "img/ban4");
    }
    EXPECT_EQ(pictureLoads, 1U);
}

}  // namespace

namespace {

TEST(FullScreenOffer, ShownTurnedAndScaledThenClosedWithItsReport) {
    CatRig c;
    auto& app = c.app();
    app.naarAddF();
    c.rig.device->advance(2000);
    ASSERT_EQ(c.win().aanbiedingen().size(), 3U);
    const auto offer = c.win().aanbiedingen()[1];
    const std::string nr = offer->childAs<stage::TextField>("nr")->text();
    tapCentre(*c.rig.device, *offer);
    ASSERT_EQ(app.nav().scherm, state::Scherm::aanbieding);
    // This reference is used after the offer is closed as well: closing takes the view off the
    // stage, and the next tap shows the same object again.
    auto& view = app.run().aanbieding.view();
    EXPECT_EQ(app.root().children().back().get(), &view);
    EXPECT_EQ(view.rotation(), 90);
    // A quarter turn swings the view to the left of its origin, so the origin is moved to x 320. A
    // point (x, y) in the view lands at (320 - y, x), and the view's width runs down the screen.
    EXPECT_EQ(view.x(), 320);
    // Across the view's width, from a copy at the device's pixels: one picture pixel to one pixel.
    auto holder = view.child("pic_mc");
    ASSERT_EQ(holder->numChildren(), 1U);
    const auto pic = std::dynamic_pointer_cast<stage::Picture>(holder->children()[0]);
    ASSERT_TRUE(pic);
    // scale stretches a 320 wide picture over the length of the screen: with schermhoog 480 it is
    // 1.5 and the picture becomes 480 units wide.
    const double v = app.canvas().verhouding, scale = app.canvas().schermhoog / 320;
    const auto stored =
        app.run().categorie.opgeslagenAanbieding(std::stoi(offer->childAs<stage::TextField>("tnr")->text()));
    ASSERT_TRUE(stored);
    EXPECT_NEAR(holder->scaleX() * v, 1, 1e-9);
    EXPECT_EQ(pic->image().width, static_cast<int>(std::lround(stored->width * scale * v)));
    // May be off by one device pixel, which is 1 / v units, because the copy's width is rounded to
    // whole pixels.
    EXPECT_NEAR(holder->boundsInParent().width, stored->width * scale, 1.0 / v);
    EXPECT_EQ(stage::accessibleName(view), "Advertentie: Adverteerder " + nr + ", Tik om terug te gaan");
    EXPECT_NEAR(view.child("achter")->width(), app.canvas().schermhoog, 1e-9);
    c.rig.device->advance(7500);
    c.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(app.nav().scherm, state::Scherm::categorie);
    EXPECT_EQ(view.parent(), nullptr);
    const auto f =
        platform::decodeForm(c.rig.device->net().requestsTo(std::string(kBase) + "app_bi.php").back().body);
    EXPECT_EQ(f[0].second, "advertentie");
    EXPECT_EQ(f[5].second, nr);
    // 7500 ms on screen are reported as 8, so the half second is not cut off.
    EXPECT_EQ(f[6].second, "8");
    // The same offer again: its picture once, not stacked.
    tapCentre(*c.rig.device, *offer);
    EXPECT_EQ(view.child("pic_mc")->numChildren(), 1U);
    tapCentre(*c.rig.device, view);  // a tap anywhere closes it
    EXPECT_EQ(app.nav().scherm, state::Scherm::categorie);
}

// The caption of the full-screen offer: as large against the view as the artwork has it against
// 320 units, on the screen, centred; below the picture where the band there holds it, else at the
// bottom edge, on phones of each size.
struct CaptionCase {
    int widthPx, heightPx;
};
class FullScreenOfferCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(FullScreenOfferCaption, LiesOnScreenBelowThePicture) {
    sim::SimOptions screen;
    screen.widthPx = GetParam().widthPx;
    screen.heightPx = GetParam().heightPx;
    CatRig c({}, 25, screen);
    // The wildcard gives the banners one 320 by 180 picture. With schermhoog 480 it is shown 480
    // by 270, which leaves a band of 50 units below it in the 320 high view.
    c.rig.device->net().route(std::string(kBase) + "img/ban*", sim::Reply::ok(pictureBytes(320, 180)));
    auto& app = c.app();
    app.naarAddF();
    c.rig.device->advance(2000);
    ASSERT_FALSE(c.win().aanbiedingen().empty());
    tapCentre(*c.rig.device, *c.win().aanbiedingen()[0]);
    c.rig.device->advance(500);
    ASSERT_EQ(app.nav().scherm, state::Scherm::aanbieding);
    auto& view = app.run().aanbieding.view();
    const auto caption = view.childAs<stage::TextField>("onderschrift_txt");
    ASSERT_NE(caption, nullptr);
    const double schermhoog = app.canvas().schermhoog;

    // In the turned view: below the whole picture, or at the bottom edge, inside the 320 high landscape.
    const auto pic = view.child("pic_mc")->boundsInParent();
    EXPECT_NEAR(pic.width, schermhoog, 1);
    const auto box = caption->boundsInParent();
    EXPECT_NEAR(caption->style().size, 11 * schermhoog / 320, 1e-9);
    // With that band of 50 units, a box up to 50 high must start below the picture; a higher one
    // lies partly over the picture and ends at 320.
    if (box.height <= 320 - pic.bottom()) {
        EXPECT_GE(box.y, pic.bottom() - 1e-6);
    } else {
        EXPECT_NEAR(box.bottom(), 320, 1e-6);
    }
    EXPECT_LE(box.bottom(), 320 + 1e-6);
    // The text itself fits its box, centred across the full width.
    EXPECT_EQ(caption->align(), stage::TextAlign::Center);
    EXPECT_NEAR(box.x, 0, 1e-6);
    EXPECT_NEAR(box.width, schermhoog, 1e-6);
    EXPECT_LE(caption->textSize().height + 2 * stage::TextField::kGutter, box.height + 1e-6);
    EXPECT_LE(caption->textSize().width, box.width);
    // On the screen's pixels, after the turn.
    for (const auto corner : {stage::Point{0, 0}, stage::Point{box.width, box.height}}) {
        // Two opposite corners are enough: after a quarter turn the box's sides are still parallel
        // to the screen's, so the other two corners keep within the same limits.
        const auto at = caption->localToGlobal(corner);
        EXPECT_GE(at.x, -1e-6);
        EXPECT_LE(at.x, GetParam().widthPx + 1e-6);
        EXPECT_GE(at.y, -1e-6);
        EXPECT_LE(at.y, GetParam().heightPx + 1e-6);
    }
}

// The first and last screens share the proportions 2 to 3 at different pixel counts; the middle
// one is longer, 3 to 5, which changes the scale and the band under the picture.
INSTANTIATE_TEST_SUITE_P(Screens, FullScreenOfferCaption,
                         ::testing::Values(CaptionCase{320, 480}, CaptionCase{480, 800},
                                           CaptionCase{640, 960}));

}  // namespace
