/*
 * Checks the landscape views by running the whole app on a simulated device: the big slider that
 * opens over a list and the enlarged picture that opens over an article. A test builds a
 * GalleryRig, which routes canned feeds and pictures and lets the app start, then feeds
 * acceleration samples, touches and keys and moves the simulated clock on. What it expects is read
 * from the app's screen state, the node tree, the request log and, in one place, drawn pixels.
 * Time passes only through advance, so the order and length of the waits decide which moment of a
 * load or animation is seen.
 */
#include <gtest/gtest.h>

#include "news/article_view.h"
#include "news/category_window.h"
#include "news/front_page.h"
#include "news/gallery.h"
#include "news/scroll_list.h"
#include "ports/common/renderer.h"
#include "stage/picture.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;
using state::Houding;
using state::Scherm;

// The axis with the largest value tells how the phone is held: x for a side, y for upright, z for
// lying flat. The sign of x picks the side, +0.98 giving Houding::links and -0.98 Houding::rechts.
const platform::Acceleration kLinks{0.98, 0.05, 0.17};
const platform::Acceleration kRechts{-0.98, 0.05, 0.17};
const platform::Acceleration kRechtop{0.02, 0.97, 0.24};
const platform::Acceleration kPlat{0.0, 0.02, 1.0};

// The number is the zero-based item index, while the titles count from 1: the item titled "Slide
// 3" has the picture groot2.jpg.
std::string grootUrl(std::size_t i) {
    return std::string(kBase) + "img/groot" + std::to_string(i) + ".jpg";
}

// A list whose items have a large picture where `withPicture` says so, titled "<prefix> 1"...
std::string feedWith(const std::vector<bool>& withPicture, const std::string& prefix) {
    auto items = rssItems(static_cast<int>(withPicture.size()), prefix);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (withPicture[i]) items[i].largePic = grootUrl(i);
    }
    return rssXml(items);
}

// Each test makes its own rig, so routes, the request log and the gallery's state start afresh.
// The constructor returns with the app started and the front page ready to be tapped or turned.
struct GalleryRig {
    explicit GalleryRig(const std::vector<bool>& sliderPics = std::vector<bool>(10, true),
                        sim::SimOptions o = {}, sim::Reply picture = sim::Reply::ok(pictureBytes(640, 360)))
        : rig(o) {
        // The feeds and pictures must be routed before start(), because the app fetches its lists
        // while starting up. The slider feed gets its own route, so that a test decides item by
        // item which slides have a large picture.
        EditionFixture ed;
        routeEdition(rig, ed);
        rig.device->net().route(std::string(kFeeds) + "?tem=ZDV_RSS_APP_ALL",
                                sim::Reply::ok(feedWith(sliderPics, "Slide")));
        rig.device->net().route(std::string(kBase) + "img/groot*", std::move(picture));
        rig.start();
        rig.device->advance(4000);
    }
    shell::appbasis& app() { return *rig.app; }
    news::Gallery& gal() { return app().run().gallery; }
    sim::SimDevice& dev() { return *rig.device; }
    // Feeds one sample and then lets the app react for `settle` milliseconds. The default second
    // leaves room for a view to open and pictures without a delay to load; pass a short time to
    // look at a state halfway, or 0 for the state right at the sample.
    void turn(const platform::Acceleration& a, double settle = 1000) {
        dev().sensor().feed(a);
        dev().advance(settle);
    }
    // A category list: the choice, then its first category.
    void openCategory() {
        app().naarCat();
        dev().advance(500);
        tapCentre(dev(), *app().run().categorie.keuzeRijen()[0].node);
        dev().advance(1500);
    }
    // `row` counts from 0. The tap goes through the normal touch path, so it opens an article only
    // while the front page list is armed; one test uses that to show the list is dead under the
    // slider.
    void openFrontArticle(std::size_t row = 0) {
        tapCentre(dev(), *app().run().voorpagina.rows()[row].node);
        dev().advance(1500);
    }
    // A finger on the big slider's strip, moving dx of the view's own units in `ms`.
    void drag(double dx, double ms) {
        // The big slider must be open here: its node is dereferenced without a check and gives the
        // coordinates for the whole gesture.
        const auto& view = *gal().wswB()->node();
        const double y = 150;
        const double x = app().canvas().schermhoog / 2;
        // Points are given in the turned view's own units and converted to the screen, so a
        // negative dx means left for the reader of the landscape view, whichever side the phone is
        // on.
        auto at = [&](double ux) { return view.localToGlobal({ux, y}); };
        dev().press(at(x).x, at(x).y);
        // The move is spread over five equal steps. A drag of -30 in 100 ms passes -6, -12, -18,
        // -24 and -30, 20 ms apart, and the finger then rests 20 ms before it lifts, so the touch
        // lasts 120 ms in all.
        const int steps = 5;
        for (int i = 1; i <= steps; ++i) {
            dev().advance(ms / steps);
            const auto p = at(x + dx * i / steps);
            dev().move(p.x, p.y);
        }
        dev().advance(20);
        const auto end = at(x + dx);
        dev().release(end.x, end.y);
    }
    // Counts the logged requests from index `from` on whose address begins with `prefix`. Take the
    // log's size just before the action under test, so that start-up traffic stays out of the
    // count.
    std::size_t requestsSince(std::size_t from, const std::string& prefix) {
        std::size_t n = 0;
        const auto& log = dev().net().requests();
        for (std::size_t i = from; i < log.size(); ++i) n += log[i].url.starts_with(prefix) ? 1 : 0;
        return n;
    }
    AppRig rig;
};

// Where a landscape view's corners land on the portrait canvas.
void expectTurned(shell::appbasis& app, const stage::Node& view, Houding side) {
    // The view is h long and 320 high in its own units. For links its origin lies at the canvas's
    // top right and its length runs down: with h = 480, (0,0) lands on (320,0) and (480,320) on
    // (0,480). For rechts the same two corners change places.
    const double h = app.canvas().schermhoog;
    // Going out to global coordinates and back through the root cancels the scale from canvas to
    // device pixels, so the expected corners hold for any screen size.
    auto onCanvas = [&](stage::Point p) { return app.root().globalToLocal(view.localToGlobal(p)); };
    const auto topLeft = onCanvas({0, 0});
    const auto bottomRight = onCanvas({h, 320});
    const stage::Point wantTopLeft = side == Houding::links ? stage::Point{320, 0} : stage::Point{0, h};
    const stage::Point wantBottomRight = side == Houding::links ? stage::Point{0, h} : stage::Point{320, 0};
    EXPECT_NEAR(topLeft.x, wantTopLeft.x, 1e-6);
    EXPECT_NEAR(topLeft.y, wantTopLeft.y, 1e-6);
    EXPECT_NEAR(bottomRight.x, wantBottomRight.x, 1e-6);
    EXPECT_NEAR(bottomRight.y, wantBottomRight.y, 1e-6);
}

// The ways to reach a screen before turning; the switch in the test below turns each into taps.
enum class Start { FrontPage, CategoryList, FrontArticle, CategoryArticle };

// `under` is the screen the start must lead to, and the one to return to; `view` is the landscape
// screen that turning must open over it.
struct OpenCase {
    const char* name;
    Start start;
    Scherm under;
    Scherm view;
};

// The bool is the side: true turns to links, false to rechts.
class Opening : public ::testing::TestWithParam<std::tuple<OpenCase, bool>> {};

// Each allowed screen, turned either way: the view opens turned onto the screen, back does nothing,
// and turning upright returns to the screen under it as it was.
TEST_P(Opening, TurningToASideOpensAndUprightReturnsAsItWas) {
    const auto& [c, left] = GetParam();
    GalleryRig g;
    auto& app = g.app();
    switch (c.start) {
        case Start::FrontPage:
            break;
        case Start::CategoryList:
            g.openCategory();
            break;
        case Start::FrontArticle:
            g.openFrontArticle();
            break;
        case Start::CategoryArticle:
            g.openCategory();
            tapCentre(g.dev(), *app.run().categorie.rijen()[2].node);
            g.dev().advance(1500);
            break;
    }
    // Stops here if the taps led elsewhere; otherwise the later check that the app returned to
    // `under` would say nothing about the turn.
    ASSERT_EQ(app.nav().scherm, c.under);
    const bool article = c.view == Scherm::grootBeeld;
    // The list position and the article page are saved before the turn, to prove afterwards that
    // they came back unchanged and not merely that the right screen number is set.
    const double listY = app.run().display.scrolllijst->y();
    const std::string page = static_cast<sim::SimWebView&>((*app.run().artikelWebView)).html();
    if (article) {
        ASSERT_TRUE((*app.run().artikelWebView).attached());
    }

    g.turn(left ? kLinks : kRechts);
    EXPECT_EQ(app.nav().scherm, c.view);
    // The slider and the enlarged picture live in different members of the gallery. Keeping a
    // shared pointer to the node lets the test ask for its parent after the gallery has let go of
    // it.
    const stage::Node::Ptr view = article ? g.gal().grootpic() : g.gal().wswB()->node();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parent(), &app.root());
    EXPECT_EQ(app.root().children().back(), view) << "on top of everything";
    expectTurned(app, *view, left ? Houding::links : Houding::rechts);
    EXPECT_FALSE((*app.run().artikelWebView).attached()) << "nothing draws above the landscape view";
    // The key must report true although the screen stays the same.
    EXPECT_TRUE(g.dev().key(platform::SystemKey::Back));
    EXPECT_EQ(app.nav().scherm, c.view) << "back does nothing while a landscape view is shown";

    // Upright has to undo everything: the node leaves the tree, both gallery members become empty
    // and no loading indicator stays behind.
    g.turn(kRechtop);
    EXPECT_EQ(app.nav().scherm, c.under);
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_FALSE(g.gal().wswB());
    EXPECT_FALSE(g.gal().grootpic());
    EXPECT_DOUBLE_EQ(app.run().display.scrolllijst->y(), listY);
    EXPECT_FALSE(app.lader().ladernu);
    if (article) {
        EXPECT_TRUE((*app.run().artikelWebView).attached());
        // Being attached again is not enough; the web view must still hold the same page, so the
        // article was not swapped or emptied meanwhile.
        EXPECT_EQ(static_cast<sim::SimWebView&>((*app.run().artikelWebView)).html(), page);
    } else {
        // The list is disarmed while the slider is open, so it has to be armed again on closing or
        // the screen would no longer scroll or take taps.
        EXPECT_TRUE(app.run().scrollList.armed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, Opening,
    ::testing::Combine(::testing::Values(OpenCase{"FrontPage", Start::FrontPage, Scherm::voorpagina,
                                                  Scherm::grootSlider},
                                         OpenCase{"CategoryList", Start::CategoryList, Scherm::categorie,
                                                  Scherm::grootSlider},
                                         OpenCase{"FrontArticle", Start::FrontArticle,
                                                  Scherm::artikelVoorpagina, Scherm::grootBeeld},
                                         OpenCase{"CategoryArticle", Start::CategoryArticle,
                                                  Scherm::artikelCategorie, Scherm::grootBeeld}),
                       ::testing::Bool()),
    [](const auto& info) {
        // Gives names such as FrontPageLeft and CategoryArticleRight. The side is needed in the
        // name because each case runs twice and test names must be unique.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Left" : "Right");
    });

// `setup` brings a started app into a state in which turning the phone must not open a landscape
// view.
struct RefuseCase {
    const char* name;
    std::function<void(GalleryRig&)> setup;
};

class Refusal : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(Refusal, TurningChangesNothing) {
    GalleryRig g;
    GetParam().setup(g);
    auto& app = g.app();
    const Scherm before = app.nav().scherm;
    const std::size_t children = app.root().numChildren();
    // No time passes after the sample. Some setups stop in the middle of something, such as an
    // article being opened, and its own later changes to the screen or the children would be
    // mistaken for an effect of the turn.
    g.turn(kLinks, 0);
    EXPECT_EQ(app.nav().scherm, before);
    EXPECT_EQ(app.root().numChildren(), children);
    EXPECT_FALSE(g.gal().wswB());
    EXPECT_FALSE(g.gal().grootpic());
    // The turn was still taken: upright again is a change, the same side again is not.
    EXPECT_EQ(g.gal().houding().vorigpos, Houding::links);
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, Refusal,
    ::testing::Values(
        RefuseCase{"OffersList", [](GalleryRig& g) { g.app().naarAddF(), g.dev().advance(1500); }},
        RefuseCase{"MenuOpen", [](GalleryRig& g) { g.app().naarMenu(), g.dev().advance(1000); }},
        RefuseCase{"CategoryChoice", [](GalleryRig& g) { g.app().naarCat(), g.dev().advance(500); }},
        RefuseCase{"LoadingIndicatorShown", [](GalleryRig& g) { g.app().loader().startlader(); }},
        RefuseCase{"ArticleBeingOpened",
                   [](GalleryRig& g) {
                       tapCentre(g.dev(), *g.app().run().voorpagina.rows()[0].node);
                       // 300 ms stops partway through the opening, for which openFrontArticle
                       // allows 1500 ms.
                       g.dev().advance(300);
                   }},
        RefuseCase{"ArticleWithoutPicture",
                   [](GalleryRig& g) {
                       // The first block's feed without pictures, then the reload that shows it.
                       g.dev().net().route(feedUrl("Algemeen"),
                                           sim::Reply::ok(rssXml(rssItems(5, "Algemeen"))));
                       // The new route has no effect on the list already loaded, so a reload is
                       // forced and given time to finish before the first row is tapped.
                       as<news::ScrollListHost>(g.app()).verversnu();
                       g.dev().advance(3000);
                       g.openFrontArticle();
                       // Confirms the reason for the refusal: the article is open but has no
                       // picture to enlarge.
                       ASSERT_FALSE(g.app().run().artikel.berichtpic());
                   }},
        RefuseCase{"ArticleWithTheMenuDown",
                   [](GalleryRig& g) {
                       g.openFrontArticle();
                       g.app().naarMenu();
                       g.dev().advance(1000);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gallery, ListeningStartsAtStartUpAndALyingPhoneKeepsTheView) {
    GalleryRig g;
    auto& app = g.app();
    // The rig has fed no sample yet, so this is the position the gallery starts from.
    EXPECT_EQ(g.gal().houding().huidigpos, Houding::portret);
    g.turn(kLinks);
    ASSERT_EQ(app.nav().scherm, Scherm::grootSlider);
    g.turn(kPlat);  // laid flat on the table: no decision, the view stays
    EXPECT_EQ(app.nav().scherm, Scherm::grootSlider);
    g.turn(kRechtop);
    EXPECT_EQ(app.nav().scherm, Scherm::voorpagina);
}

TEST(Gallery, FromOneSideStraightToTheOtherClosesAndTheNextTurnOpensAgain) {
    GalleryRig g;
    auto& app = g.app();
    g.turn(kLinks);
    ASSERT_EQ(app.nav().scherm, Scherm::grootSlider);
    // Going from one side to the other closes the view instead of turning it round. Another change
    // of position is then needed to open it again, which the second turn to links provides.
    g.turn(kRechts);
    EXPECT_EQ(app.nav().scherm, Scherm::voorpagina);
    EXPECT_FALSE(g.gal().wswB());
    g.turn(kLinks);
    ASSERT_EQ(app.nav().scherm, Scherm::grootSlider);
    expectTurned(app, *g.gal().wswB()->node(), Houding::links);

    g.openFrontArticle();  // not reached under the slider: the list is disarmed
    EXPECT_EQ(app.nav().scherm, Scherm::grootSlider);
}

// Back from the background the list under the big slider stays still; it moves again when the
// slider closes.
TEST(Gallery, BackInTheForegroundTheListStaysDisarmedUnderTheBigSlider) {
    GalleryRig g;
    auto& app = g.app();
    g.turn(kLinks);
    ASSERT_EQ(app.nav().scherm, Scherm::grootSlider);
    g.dev().setActive(false);
    g.dev().advance(100);
    g.dev().setActive(true);
    g.dev().advance(100);
    EXPECT_FALSE(app.run().scrollList.armed());
    g.turn(kRechtop);
    EXPECT_TRUE(app.run().scrollList.armed());
}

// A front page gone stale while the app was away is rebuilt behind a cover; the big slider stays on
// top of it and of the top bar.
TEST(Gallery, TheBigSliderStaysOnTopOfAStaleFrontPageBeingRebuilt) {
    GalleryRig g;
    auto& app = g.app();
    g.turn(kLinks);
    // Held apart from the slider object, so that its place among the root's children can be
    // compared after the rebuild has begun.
    const auto view = g.gal().wswB()->node();
    g.dev().setActive(false);
    // 70 minutes, 4,200,000 ms, is long enough for the front page to count as stale when the app
    // returns. No time passes after setActive(true), so the checks see the rebuild with its cover
    // still up.
    g.dev().advance(70 * 60 * 1000);
    g.dev().setActive(true);
    ASSERT_TRUE((app.run().vvscherm != nullptr)) << "the rebuild cover is up";
    const auto& top = app.root().children();
    const auto at = [&](const stage::Node::Ptr& n) {
        return std::find(top.begin(), top.end(), n) - top.begin();
    };
    EXPECT_GT(at(view), at(app.run().display.bovenbalk));
    // Later children are drawn over earlier ones, so everything after the view in the list would
    // cover it.
    for (std::size_t i = static_cast<std::size_t>(at(view)) + 1; i < top.size(); ++i)
        EXPECT_EQ(top[i], app.run().laadding) << "only the loading indicator may be above it";
    EXPECT_EQ(app.nav().scherm, Scherm::grootSlider);
}

// ---- the big slider's pictures ----

TEST(BigSlider, PicturesOfItemsZeroTwoAndThreeTheSecondTitleOpensItemTwo) {
    std::vector<bool> pics(10, false);
    pics[0] = pics[2] = pics[3] = true;
    GalleryRig g(pics);
    auto& app = g.app();
    g.turn(kLinks);
    auto* s = g.gal().wswB();
    ASSERT_TRUE(s);
    const auto& st = g.gal().staat();
    // `binnen` holds entries for items that have a picture, so it has 3 here for 10 items. Its own
    // index is the place on the strip, while binnenteller keeps the index in the news list: entry
    // 1 is item 2, titled "Slide 3".
    ASSERT_EQ(st.binnen.size(), 3U);
    EXPECT_EQ(s->qpics(), 3);
    EXPECT_EQ(st.binnen[1].binnentitel, "Slide 3");
    EXPECT_EQ(st.binnen[1].binnenteller, 2);
    // Placed side by side, one screen length apart, with no hole where item 1 has none.
    EXPECT_DOUBLE_EQ(st.binnen[1].frame->x(), app.canvas().schermhoog);
    EXPECT_DOUBLE_EQ(st.binnen[2].frame->x(), 2 * app.canvas().schermhoog);
    auto title = s->titel().childAs<stage::TextField>("titel_txt");
    EXPECT_EQ(title->text(), "Slide 1");
    EXPECT_DOUBLE_EQ(s->titel().y(), 260);
    EXPECT_FALSE(s->titel().find("balk.klik")->visible());

    g.drag(-30, 100);
    g.dev().advance(800);
    // picteller counts from 1, and the strip rests at -(picteller - 1) screen lengths: picture 2
    // gives minus one length.
    EXPECT_EQ(s->picteller(), 2);
    EXPECT_DOUBLE_EQ(s->strip().x(), -app.canvas().schermhoog);
    EXPECT_EQ(title->text(), "Slide 3");

    // The press highlight shows while the finger is on the title.
    const auto& bar = s->titel();
    const auto b = bar.localBounds();
    const auto p = bar.localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
    // At the bar's left margin, on the screen as drawn: dark over the picture, paper blue when pressed.
    const auto margin = s->node()->localToGlobal({8, 290});
    // Draws the whole stage afresh on each call, so the same point can be compared before and
    // during the press.
    auto pixel = [&] {
        ports::Renderer r;
        const QImage shot =
            r.render(g.dev().stage().top(), g.dev().stage().widthPx(), g.dev().stage().heightPx());
        return shot.pixelColor(static_cast<int>(margin.x), static_cast<int>(margin.y));
    };
    const QColor idle = pixel();
    EXPECT_LT(std::max({idle.red(), idle.green(), idle.blue()}), 70) << idle.name().toStdString();
    g.dev().press(p.x, p.y);
    EXPECT_TRUE(bar.find("balk.klik")->visible());
    const QColor pressed = pixel();
    EXPECT_GT(pressed.blue(), pressed.red() + 60) << pressed.name().toStdString();
    g.dev().release(p.x, p.y);
    EXPECT_FALSE(bar.find("balk.klik")->visible());
    // Alklik is set as soon as the finger lifts and must be cleared again once the article is
    // open. The wait in between covers the open delay and the slide out.
    EXPECT_TRUE(app.nav().Alklik);
    g.dev().advance(1500);
    EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
    EXPECT_EQ(app.run().artikel.lijstnummer(), news::kSliderList);
    // The article index comes from binnenteller, not from the place on the strip. Using the
    // strip's index 1 would open "Slide 2", an item that has no picture.
    EXPECT_EQ(app.run().artikel.index(), 2);
    EXPECT_EQ(app.run().artikel.laatste().titel, "Slide 3");
    EXPECT_FALSE(g.gal().wswB());
    EXPECT_TRUE((*app.run().artikelWebView).attached());
    EXPECT_FALSE(app.nav().Alklik);

    g.turn(kRechtop);  // upright afterwards leaves the article in place
    EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
    EXPECT_TRUE((*app.run().artikelWebView).attached());
}

TEST(BigSlider, ATitleOnACategoryListOpensItsArticleOverTheList) {
    GalleryRig g;
    auto& app = g.app();
    g.openCategory();
    g.turn(kRechts);
    auto* s = g.gal().wswB();
    ASSERT_TRUE(s);
    // The category's own large pictures, not the slider's.
    EXPECT_EQ(g.gal().staat().GEBsliderpics, app.galerij().Gsliderpics);
    EXPECT_EQ(s->titel().childAs<stage::TextField>("titel_txt")->text(),
              app.lijsten()[news::kCategoryList][0].titel());
    tapCentre(g.dev(), s->titel());
    g.dev().advance(1500);
    EXPECT_EQ(app.nav().scherm, Scherm::artikelCategorie);
    EXPECT_EQ(app.run().artikel.lijstnummer(), news::kCategoryList);
    EXPECT_EQ(app.run().artikel.index(), 0);
    // Back closes the article towards the category list.
    g.dev().key(platform::SystemKey::Back);
    g.dev().advance(1000);
    EXPECT_EQ(app.nav().scherm, Scherm::categorie);
}

TEST(BigSlider, FetchesOneAtATimeTwoAheadAndKeepsAtMostFiveFrames) {
    GalleryRig g(std::vector<bool>(12, true), {}, sim::Reply::ok(pictureBytes(640, 360), 50));
    auto& app = g.app();
    const std::size_t from = g.dev().net().requests().size();
    // The sample is fed without moving the clock, so the first request can be seen before its
    // reply, which takes 50 ms, arrives.
    g.dev().sensor().feed(kLinks);
    const std::string prefix = std::string(kBase) + "img/groot";
    // One request in flight at a time: the next starts when the previous has arrived.
    for (std::size_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(g.requestsSince(from, prefix), n);
        EXPECT_EQ(g.dev().net().pendingCount(), 1U);
        g.dev().advance(50);
    }
    g.dev().advance(1000);
    EXPECT_EQ(g.requestsSince(from, prefix), 3U) << "the one in view and two ahead";
    auto* s = g.gal().wswB();
    for (int k = 2; k <= 6; ++k) {
        g.drag(-30, 100);
        g.dev().advance(1000);
        ASSERT_EQ(s->picteller(), k);
        // Each flick brings one more picture within reach: with picture k in view, k + 2 have been
        // asked for, so 4 at picture 2 and 8 at picture 6.
        EXPECT_EQ(g.requestsSince(from, prefix), static_cast<std::size_t>(k + 2));
        EXPECT_LE(s->strip().numChildren(), 5U);
    }
    // Picture 6 in view: 5 to 9 fetched-and-near are in, 1 to 4 were taken out.
    const auto& st = g.gal().staat();
    for (std::size_t i = 0; i < st.binnen.size(); ++i) {
        // i counts from 0 and picture numbers from 1: i = 3 is picture 4 and must be out, i = 4 is
        // picture 5 and must be in.
        const bool near = i + 1 >= 5 && i + 1 <= 9;
        EXPECT_EQ(st.binnen[i].binneng, near) << "picture " << i + 1;
        // The binneng flag has to agree with the tree. An entry whose frame was taken out may have
        // no frame at all, hence the test on the pointer first.
        EXPECT_EQ(st.binnen[i].frame && st.binnen[i].frame->parent() == &s->strip(), near);
        if (near) {
            EXPECT_TRUE(st.binnen[i].frame->cacheAsBitmap());
        }
    }
    // Back to picture 3: its frame is made again from the stored image, nothing is fetched.
    const std::size_t fetched = g.requestsSince(from, prefix);
    for (int k = 5; k >= 3; --k) {
        g.drag(30, 100);
        g.dev().advance(1000);
    }
    ASSERT_EQ(s->picteller(), 3);
    EXPECT_EQ(g.requestsSince(from, prefix), fetched);
    // Entry 1 is picture 2, one of those taken out earlier. With picture 3 in view it is near
    // again and must be back at its old place, one length along.
    EXPECT_TRUE(st.binnen[1].binneng);
    EXPECT_DOUBLE_EQ(st.binnen[1].frame->x(), app.canvas().schermhoog);
    EXPECT_TRUE(st.binnen[1].frame->find("pic_mc.foto"));
}

TEST(BigSlider, AFailingPictureIsSkippedAndAListWithoutPicturesShowsTheHint) {
    {
        GalleryRig g({true, true, true});
        g.dev().net().route(grootUrl(1), sim::Reply::status(404));
        g.turn(kLinks);
        const auto& st = g.gal().staat();
        // Item 1 answers 404, so the entries are items 0 and 2. The second entry moves up to one
        // screen length, leaving no gap for the failed picture.
        ASSERT_EQ(st.binnen.size(), 2U);
        EXPECT_EQ(st.binnen[1].binnenteller, 2);
        EXPECT_DOUBLE_EQ(st.binnen[1].frame->x(), g.app().canvas().schermhoog);
    }
    {
        GalleryRig g(std::vector<bool>(25, false));
        const std::size_t from = g.dev().net().requests().size();
        g.turn(kLinks);
        auto* s = g.gal().wswB();
        ASSERT_TRUE(s);
        EXPECT_EQ(g.requestsSince(from, std::string(kBase) + "img/"), 0U);
        // With no picture to be found, the search through the items ends with telleri at
        // kZoekGrens, and nothing has been requested.
        EXPECT_EQ(g.gal().staat().telleri, news::Gallery::kZoekGrens);
        EXPECT_EQ(s->strip().numChildren(), 0U);
        EXPECT_TRUE(s->node()->child("tekstje")->visible());
        // y 320 is the view's lower edge, so the bar lies just outside; shown, it stands at 260.
        EXPECT_DOUBLE_EQ(s->titel().y(), 320) << "no title without a picture";
        g.drag(-200, 400);  // the strip is not armed without pictures
        EXPECT_DOUBLE_EQ(s->strip().x(), 0);
        g.turn(kRechtop);
        EXPECT_EQ(g.app().nav().scherm, Scherm::voorpagina);
    }
}

TEST(BigSlider, TurningBackWhileAPictureLoadsFetchesNothingMore) {
    GalleryRig g(std::vector<bool>(10, true), {}, sim::Reply::ok(pictureBytes(640, 360), 400));
    const std::size_t from = g.dev().net().requests().size();
    // The phone is upright again after 100 ms, while the reply takes 400. The 3000 ms that follow
    // let the picture arrive at a closed gallery, which must not start the next request.
    g.turn(kLinks, 100);
    g.turn(kRechtop, 3000);
    EXPECT_EQ(g.app().nav().scherm, Scherm::voorpagina);
    EXPECT_EQ(g.requestsSince(from, std::string(kBase) + "img/groot"), 1U);
    EXPECT_TRUE(g.gal().staat().GSsluit);
    EXPECT_EQ(g.app().root().children().back()->name() == "grootslider", false);
}

// A restart while the first picture fades in: the old run's fade ends on a gallery that is gone.
TEST(BigSlider, ARestartWhileTheFirstPictureFadesInLeavesTheNewRunWorking) {
    GalleryRig g(std::vector<bool>(10, true), {}, sim::Reply::ok(pictureBytes(640, 360), 400));
    g.turn(kLinks, 100);
    // Moves on in steps of 10 ms to stop soon after the first picture is stored, well inside its
    // 300 ms fade. The limit of 2000 ms keeps the loop from running on if no picture comes.
    for (int ms = 0; ms < 2000 && g.gal().staat().binnen.empty(); ms += 10) g.dev().advance(10);
    ASSERT_EQ(g.gal().staat().binnen.size(), 1U);
    ASSERT_LT(g.gal().staat().binnen[0].frame->alpha(), 1) << "still fading in";
    g.app().TotaalVervers();
    g.dev().advance(4000);
    EXPECT_FALSE(g.gal().wswB());
    // Upright first, so that the turn to the left counts as a change whatever position the new run
    // holds.
    g.turn(kRechtop);
    g.turn(kLinks);
    ASSERT_EQ(g.app().nav().scherm, Scherm::grootSlider);
    g.dev().advance(2000);
    EXPECT_FALSE(g.gal().staat().binnen.empty());
}

// startAt and endAt count from 1, like picteller.
struct SwipeCase {
    const char* name;
    int startAt;  // picture in view before the move
    double dx;    // the finger's move, in the view's units (negative: to the left)
    double ms;
    int endAt;
};

class Swiping : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(Swiping, SettlesOnThePictureTheMoveAsksFor) {
    const auto& c = GetParam();
    GalleryRig g(std::vector<bool>(4, true));  // four pictures: the last is number 4
    g.turn(kLinks);
    auto* s = g.gal().wswB();
    const double w = g.app().canvas().schermhoog;
    // Reaches the starting picture with quick flicks of 30 units, one picture each. The wait after
    // each lets the slide of 0.5 s finish before the next touch.
    for (int k = 1; k < c.startAt; ++k) {
        g.drag(-30, 100);
        g.dev().advance(1000);
    }
    ASSERT_EQ(s->picteller(), c.startAt);
    g.drag(c.dx, c.ms);
    g.dev().advance(1500);
    EXPECT_EQ(s->picteller(), c.endAt);
    EXPECT_DOUBLE_EQ(s->strip().x(), -(c.endAt - 1) * w);
    // At rest bpunt must equal the strip's x. For endAt 3 both are minus two screen lengths.
    EXPECT_DOUBLE_EQ(s->bpunt(), -(c.endAt - 1) * w);
    EXPECT_DOUBLE_EQ(s->titel().y(), 260);
}

// Time and distance decide together: 30 units in 200 ms turn to the next picture, but in 500 ms
// they spring back. A slow move has to pass half the screen length, as 300 units do. At picture 1
// and picture 4 there is nothing further that way, so even 400 units on the last one spring back.
INSTANTIATE_TEST_SUITE_P(BigSlider, Swiping,
                         ::testing::Values(SwipeCase{"QuickThirtyLeftMovesOn", 1, -30, 200, 2},
                                           SwipeCase{"QuickFifteenLeftSpringsBack", 1, -15, 200, 1},
                                           SwipeCase{"SlowThirtyLeftSpringsBack", 1, -30, 500, 1},
                                           SwipeCase{"SlowPastHalfMovesOn", 2, -300, 800, 3},
                                           SwipeCase{"SlowPastHalfToTheRightGoesBack", 3, 300, 800, 2},
                                           SwipeCase{"QuickThirtyRightGoesBack", 2, 30, 200, 1},
                                           SwipeCase{"QuickRightOnTheFirstStays", 1, 30, 200, 1},
                                           SwipeCase{"QuickLeftOnTheLastStays", 4, -30, 200, 4},
                                           SwipeCase{"FarLeftOnTheLastSpringsBack", 4, -400, 800, 4},
                                           // a flick must pass 20 units, either way
                                           SwipeCase{"QuickTwentyLeftSpringsBack", 1, -20, 200, 1},
                                           SwipeCase{"QuickTwentyOneLeftMovesOn", 1, -21, 200, 2},
                                           SwipeCase{"QuickTwentyRightStays", 2, 20, 200, 2},
                                           SwipeCase{"QuickTwentyOneRightGoesBack", 2, 21, 200, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first picture fades in over 0.3 s, a flick slides the strip over 0.5 s and the title bar
// with it, and a title's article pushes the slider out to -320 over 0.3 s.
TEST(BigSlider, SlideAndFadeTimings) {
    GalleryRig g(std::vector<bool>(4, true), {}, sim::Reply::ok(pictureBytes(640, 360), 100));
    g.dev().sensor().feed(kLinks);
    g.dev().advance(1);
    auto* s = g.gal().wswB();
    ASSERT_TRUE(s);
    // The picture arrives 100 ms after it was asked for.
    g.dev().advance(100 + 150);
    const auto& first = *g.gal().staat().binnen[0].frame;
    EXPECT_GT(first.alpha(), 0.5);
    EXPECT_LT(first.alpha(), 1);
    g.dev().advance(200);
    EXPECT_EQ(first.alpha(), 1);
    g.dev().advance(1000);

    const double w = g.app().canvas().schermhoog;
    g.drag(-30, 100);
    // Halfway through the slide of 500 ms the strip is between the two pictures and the title bar
    // is lowered. Another 280 ms makes 530, so the strip has arrived; the bar needs longer to come
    // back up.
    g.dev().advance(250);
    EXPECT_LT(s->strip().x(), 0);
    EXPECT_GT(s->strip().x(), -w);
    EXPECT_GT(s->titel().y(), 260);
    g.dev().advance(280);
    EXPECT_DOUBLE_EQ(s->strip().x(), -w);
    g.dev().advance(600);
    EXPECT_DOUBLE_EQ(s->titel().y(), 260);

    const auto& bar = s->titel();
    const auto b = bar.localBounds();
    const auto p = bar.localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
    // Keeps the node alive, so that its x can still be read after the slide out.
    auto view = s->node();
    g.dev().press(p.x, p.y);
    g.dev().release(p.x, p.y);
    g.dev().advance(700 + 150);  // the open delay, then half the slide, eased out: three quarters
    // The view travels 640 units, from 320 to -320. Three quarters of that is 480, so x should be
    // near -160; the margin of 10 allows for the size of an animation step.
    EXPECT_NEAR(view->x(), 320 - 640 * 0.75, 10);
    g.dev().advance(170);
    EXPECT_DOUBLE_EQ(view->x(), -320);
}

TEST(BigSlider, PastTheLastTheStripFollowsAFifthAndATapHidesTheTitle) {
    GalleryRig g(std::vector<bool>(2, true));
    g.turn(kLinks);
    auto* s = g.gal().wswB();
    const double w = g.app().canvas().schermhoog;
    g.drag(-30, 100);
    g.dev().advance(1000);
    ASSERT_EQ(s->picteller(), 2);
    // Finger down and moved 100 to the left on the last picture: the strip goes 20.
    const auto& view = *s->node();
    auto at = [&](double ux) { return view.localToGlobal({ux, 150}); };
    g.dev().press(at(300).x, at(300).y);
    // Past the last picture the strip takes a fifth of the finger's move: 100 units to the left
    // give 20.
    g.dev().move(at(200).x, at(200).y);
    g.dev().advance(50);
    EXPECT_NEAR(s->strip().x(), -w - 20, 1e-6);
    // The move is measured from where the finger went down, at 300, not from its last position:
    // 350 is 50 to the right, and in that direction the strip follows one to one.
    g.dev().move(at(350).x, at(350).y);  // and back within the pictures it follows fully
    g.dev().advance(50);
    EXPECT_NEAR(s->strip().x(), -w + 50, 1e-6);
    // The finger has now been down for 500 ms. A move of 50 units is more than a flick needs, so
    // only its slowness makes the strip spring back instead of going to picture 1.
    g.dev().advance(400);  // slow: not a flick
    g.dev().release(at(350).x, at(350).y);
    g.dev().advance(1000);
    EXPECT_DOUBLE_EQ(s->strip().x(), -w);

    // A tap without moving: the title goes down and stays down.
    g.dev().press(at(300).x, at(300).y);
    g.dev().release(at(300).x, at(300).y);
    g.dev().advance(1500);
    EXPECT_DOUBLE_EQ(s->titel().y(), 320);
    EXPECT_EQ(s->picteller(), 2);
    // Moving to another picture brings the hidden bar back, with the title of the picture now in
    // view.
    g.drag(30, 100);
    g.dev().advance(1500);
    EXPECT_DOUBLE_EQ(s->titel().y(), 260);
    EXPECT_EQ(s->titel().childAs<stage::TextField>("titel_txt")->text(), "Slide 1");
}

// ---- cover fit ----

struct FitCase {
    // The screen and the picture are both in pixels; the view's own size follows from the screen.
    int screenW, screenH;
    int picW, picH;
};

class CoverFit : public ::testing::TestWithParam<FitCase> {};

// The picture covers the whole landscape area from its top left and is cut at the view's edges,
// in the big slider and in the enlarged picture alike.
TEST_P(CoverFit, FillsTheViewFromItsTopLeftCorner) {
    const auto& c = GetParam();
    GalleryRig g(std::vector<bool>(3, true), {c.screenW, c.screenH},
                 sim::Reply::ok(pictureBytes(c.picW, c.picH)));
    auto& app = g.app();
    const double h = app.canvas().schermhoog;
    // Cover fit takes the larger of h / picW and 320 / picH. With h = 480, a picture of 640 by 360
    // gives 0.75 and 0.889, so 0.889 is used: it is then 320 high and about 569 wide, and the
    // extra width is cut off.
    const double want =
        static_cast<double>(c.picW) / h < static_cast<double>(c.picH) / 320 ? h / c.picW : 320.0 / c.picH;
    // In both views a holder contains "foto" and carries the scale, while the area around it does
    // the cutting, so one check serves for the two.
    auto check = [&](const stage::Node& area, const stage::Node& holder, const char* what) {
        const auto pic = holder.find("foto");
        ASSERT_TRUE(pic) << what;
        EXPECT_TRUE(std::static_pointer_cast<stage::Picture>(pic)->smoothing()) << what;
        EXPECT_NEAR(holder.scaleX(), want, 1e-9) << what;
        EXPECT_NEAR(holder.scaleY(), want, 1e-9) << what;
        EXPECT_NEAR(holder.x(), 0, 1e-9) << what;
        EXPECT_NEAR(holder.y(), 0, 1e-9) << what;
        EXPECT_GE(c.picW * want, h - 1e-6) << what;
        EXPECT_GE(c.picH * want, 320 - 1e-6) << what;
        // One side has to fit exactly. Without this, a picture enlarged more than needed would
        // also pass the two checks above.
        EXPECT_TRUE(std::abs(c.picW * want - h) < 1e-6 || std::abs(c.picH * want - 320) < 1e-6) << what;
        ASSERT_TRUE(area.clip()) << what;
        EXPECT_NEAR(area.clip()->width, h, 1e-9) << what;
        EXPECT_NEAR(area.clip()->height, 320, 1e-9) << what;
    };
    g.turn(kLinks);
    const auto& frame = *g.gal().staat().binnen.at(0).frame;
    check(frame, *frame.child("pic_mc"), "big slider");
    EXPECT_NEAR(frame.child("masker")->width(), h, 1e-9);
    // The slider has to close first, since taps do not reach the list under it.
    g.turn(kRechtop);

    // A wider pattern than the rig's, so that the article's picture, whose name need not begin
    // with "groot", has the size of this case too.
    g.dev().net().route(std::string(kBase) + "img/*", sim::Reply::ok(pictureBytes(c.picW, c.picH)));
    g.openFrontArticle();
    ASSERT_TRUE(app.run().artikel.berichtpic());
    g.turn(kRechts);
    ASSERT_EQ(app.nav().scherm, Scherm::grootBeeld);
    const auto view = g.gal().grootpic();
    check(*view, *view->child("pic_mc"), "enlarged picture");
    EXPECT_NEAR(view->child("achter")->width(), h, 1e-9);
    EXPECT_DOUBLE_EQ(view->child("pic_mc")->alpha(), 1);
}

INSTANTIATE_TEST_SUITE_P(Gallery, CoverFit,
                         ::testing::Values(FitCase{480, 800, 640, 360}, FitCase{480, 800, 300, 600},
                                           FitCase{320, 480, 640, 360}, FitCase{320, 480, 480, 320},
                                           FitCase{320, 480, 200, 100}));

// ---- the enlarged picture ----

TEST(EnlargedPicture, TheIndicatorShowsWhileItLoadsAndEndsWhenItArrivesFailsOrTheViewCloses) {
    // `shown` and `message` tell how the view must look once the reply has had its time. Both
    // false without closeEarly means that it is still waiting.
    struct Case {
        const char* name;
        sim::Reply reply;
        bool closeEarly;
        bool shown;
        bool message;
    };
    const std::vector<Case> cases = {
        {"arrives", sim::Reply::ok(pictureBytes(640, 360), 300), false, true, false},
        {"fails", sim::Reply::status(404, 300), false, false, true},
        {"never comes", sim::Reply::never(), false, false, false},
        {"closed while loading", sim::Reply::ok(pictureBytes(640, 360), 300), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GalleryRig g;
        auto& app = g.app();
        g.openFrontArticle();
        const std::string pic = app.run().artikel.laatste().pic;
        ASSERT_FALSE(pic.empty());
        // The address is known only once the article is open. The reply is replaced before the
        // turn, because turning is what makes the view load its picture.
        g.dev().net().route(pic, c.reply);
        // 100 ms is shorter than the 300 ms the replies take, so each case is still loading at the
        // checks below.
        g.turn(kLinks, 100);
        ASSERT_EQ(app.nav().scherm, Scherm::grootBeeld);
        EXPECT_TRUE(app.lader().ladernu);
        // In the turned view, in the middle of its length above the hint; not in the portrait corner.
        EXPECT_NEAR(app.run().laadding->x(), 320 - 120, 1e-6);
        EXPECT_NEAR(app.run().laadding->y(), app.canvas().schermhoog / 2, 1e-6);
        EXPECT_TRUE(g.gal().grootpic()->child("tekstje")->visible());
        if (c.closeEarly) {
            g.turn(kRechtop, 1000);
            EXPECT_FALSE(app.lader().ladernu);
            EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
            continue;
        }
        g.dev().advance(1000);
        const auto view = g.gal().grootpic();
        // The indicator may still run only when neither the picture nor the message has come,
        // which is the "never comes" case. The hint follows the same rule.
        EXPECT_EQ(app.lader().ladernu, !c.shown && !c.message);
        EXPECT_EQ(static_cast<bool>(view->find("pic_mc.foto")), c.shown);
        EXPECT_EQ(view->child("melding")->visible(), c.message);
        EXPECT_EQ(view->child("tekstje")->visible(), !c.shown && !c.message);
        // Closing must also end an indicator whose picture never arrives, or it would keep running
        // over the article.
        g.turn(kRechtop);
        EXPECT_FALSE(app.lader().ladernu);
        EXPECT_EQ(app.nav().scherm, Scherm::artikelVoorpagina);
        EXPECT_TRUE((*app.run().artikelWebView).attached());
    }
}

}  // namespace
