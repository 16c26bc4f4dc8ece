/*
 * Starts the whole app with a feed in which chosen items carry a large picture, and reads from the
 * slider which slide is shown and how far the strip has moved. SliderRig can also put an advert in
 * the edition, which then takes the first slide and moves the news slides up by one. Changes come
 * from the clock or from a finger on the strip, so a test drags or waits and then gives the strip
 * time to come to rest before reading it. Slides count from 1, feed items from 0.
 */
#include <gtest/gtest.h>

#include "news/article_view.h"
#include "news/front_page.h"
#include "news/slider.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The slider list: items without a large picture where `withPicture` says so.
std::string sliderFeed(const std::vector<bool>& withPicture) {
    auto items = rssItems(static_cast<int>(withPicture.size()), "Slide");
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (withPicture[i]) items[i].largePic = std::string(kBase) + "img/groot" + std::to_string(i) + ".jpg";
    }
    return rssXml(items);
}

struct SliderRig {
    explicit SliderRig(const std::vector<bool>& withPicture, bool advert = false,
                       const std::string& advertLink = "x") {
        EditionFixture ed;
        routeEdition(rig, ed);
        std::string edition = editionXml(ed);
        if (advert) {
            // This must match the text made by editionXml to the letter. If it is not found,
            // replace gets npos as its position and throws std::out_of_range.
            const std::string empty =
                "<GHB><item><adnr>undefined</adnr><weblink>undefined</weblink><banner>undefined</banner></"
                "item></GHB>";
            const std::string filled = "<GHB><item><adnr>101</adnr><weblink>" + advertLink +
                                       "</weblink><banner>" + std::string(kBase) +
                                       "img/ghb.jpg</banner></item></GHB>";
            edition.replace(edition.find(empty), empty.size(), filled);
            // The edition with the advert is routed again after routeEdition, and before the
            // start, because the app fetches it while starting.
            rig.device->net().route(std::string(kBase) + "testXML/*", sim::Reply::ok(edition));
        }
        rig.device->net().route(std::string(kFeeds) + "?tem=ZDV_RSS_APP_ALL",
                                sim::Reply::ok(sliderFeed(withPicture)));
        rig.start();
        rig.device->advance(4000);
    }
    news::Slider& slider() { return rig.app->run().voorpagina.slider(); }
    // A finger on the strip moving dx units sideways in the given time.
    void drag(double dx, double ms, double dy = 0) {
        const double v = rig.app->canvas().verhouding;
        const double x = 160 * v, y = 150 * v;
        rig.device->press(x, y);
        // The finger arrives in five equal steps, so ms sets the speed. With dx and dy at 0 the
        // same path is a tap.
        const int steps = 5;
        for (int i = 1; i <= steps; ++i) {
            rig.device->advance(ms / steps);
            rig.device->move(x + dx * v * i / steps, y + dy * v * i / steps);
        }
        rig.device->advance(20);  // the strip follows on the next frame
        rig.device->release(x + dx * v, y + dy * v);
    }
    AppRig rig;
};

TEST(Slider, SlidesTakeTheItemsThatHavePicturesInTurn) {
    // Pictures stand at items 1, 4, 5, 6, 7 and 8. That is six, one more than the five slides, so
    // the last goes unused.
    SliderRig s({false, true, false, false, true, true, true, true, true});
    auto& sl = s.slider();
    EXPECT_EQ(sl.slideNr(1), 1);
    EXPECT_EQ(sl.slideNr(2), 4);
    EXPECT_EQ(sl.slideNr(3), 5);
    EXPECT_EQ(sl.qpics(), 5);
    auto t = sl.pics().find("s1")->childAs<stage::TextField>("titelbalk.titel_txt");
    // Slide 1 shows item 1, and the feed's titles count from 1, hence the 2.
    EXPECT_EQ(t->text(), "Slide 2");
    EXPECT_TRUE(t->style().bold);
    EXPECT_TRUE(sl.pics().find("s1.kader.pic_mc.foto"));
}

TEST(Slider, AdvertAndTwoPicturesGiveThreeCentredDotsAndCycle) {
    std::vector<bool> pics(30, false);
    pics[3] = pics[17] = true;
    SliderRig s(pics, true);
    auto& sl = s.slider();
    EXPECT_EQ(sl.qpics(), 3);
    EXPECT_FALSE(sl.pics().find("s4")->visible());
    EXPECT_FALSE(sl.pics().find("s1.titelbalk")->visible());
    EXPECT_TRUE(sl.pics().find("s1.kader.pic_mc.GHBad"));
    // The advert holds slide 1, so the first item with a picture, number 3, lands on slide 2.
    EXPECT_EQ(sl.slideNr(2), 3);
    EXPECT_EQ(sl.slideNr(3), 17);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        // A slide stays for 6 seconds, so each advance sees one change; after slide 3 the strip
        // starts again at 1.
        s.rig.device->advance(6000);
        shown.push_back(sl.picteller());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 2}));
}

TEST(Slider, QuickSwipeChangesSlowDragSnapsBackLongDragChanges) {
    SliderRig s(std::vector<bool>(10, true));
    auto& sl = s.slider();
    s.drag(-15, 100);
    s.rig.device->advance(600);
    EXPECT_EQ(sl.picteller(), 2);
    // A slide is 320 units wide and slide n rests at -320 * (n - 1).
    EXPECT_DOUBLE_EQ(sl.pics().x(), -320);
    // At this pace distance decides: 100 units is too little, while the 170 further on is more
    // than half a slide.
    s.drag(-100, 600);
    s.rig.device->advance(600);
    EXPECT_EQ(sl.picteller(), 2);
    EXPECT_DOUBLE_EQ(sl.pics().x(), -320);
    s.drag(-170, 600);
    s.rig.device->advance(600);
    EXPECT_EQ(sl.picteller(), 3);
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::voorpagina);  // none of these was a tap
}

// A quick swipe must pass 10 units: exactly 10 snaps back, 11 changes the slide, either way.
TEST(Slider, QuickSwipeOfTenUnitsSnapsBackElevenChanges) {
    SliderRig s(std::vector<bool>(10, true));
    auto& sl = s.slider();
    // The swipes build on each other: the strip starts at slide 1, the second swipe brings it to
    // 2, the third leaves it there and the fourth takes it back.
    const struct {
        double dx;
        int after;
    } swipes[] = {{-10, 1}, {-11, 2}, {10, 2}, {11, 1}};
    for (const auto& w : swipes) {
        s.drag(w.dx, 100);
        s.rig.device->advance(600);
        EXPECT_EQ(sl.picteller(), w.after) << w.dx;
        EXPECT_DOUBLE_EQ(sl.pics().x(), -320.0 * (w.after - 1)) << w.dx;
    }
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::voorpagina);
}

TEST(Slider, PastTheLastSlideTheStripMovesAtAFifthAndStays) {
    SliderRig s(std::vector<bool>(10, true));
    auto& sl = s.slider();
    // Four quick swipes lead from slide 1 to slide 5, the last one.
    for (int i = 0; i < 4; ++i) {
        s.drag(-15, 100);
        s.rig.device->advance(600);
    }
    ASSERT_EQ(sl.picteller(), 5);
    const double v = s.rig.app->canvas().verhouding;
    s.rig.device->press(160 * v, 150 * v);
    s.rig.device->advance(20);
    s.rig.device->move(60 * v, 150 * v);
    s.rig.device->advance(20);
    // The finger went 100 units to the left and the strip follows by 20, from -1280 to -1300.
    EXPECT_NEAR(sl.pics().x(), -1280 - 100 * 0.2, 1e-6);
    // Holding on makes the release too late for a quick swipe, so the strip has only the distance
    // to go by.
    s.rig.device->advance(400);
    s.rig.device->release(60 * v, 150 * v);
    s.rig.device->advance(600);
    EXPECT_EQ(sl.picteller(), 5);
    EXPECT_DOUBLE_EQ(sl.pics().x(), -1280);
}

TEST(Slider, TapOnTheAdvertWithoutALinkDoesNothingTapOnANewsSlideOpensIt) {
    SliderRig s({true, true, true}, true, "");
    auto& sl = s.slider();
    s.drag(0, 50);
    // Leaves time for a panel to open, so that an unwanted one would be seen.
    s.rig.device->advance(1500);
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::voorpagina);  // no web panel: the advert has no link
    s.drag(-15, 100);
    s.rig.device->advance(700);
    ASSERT_EQ(sl.picteller(), 2);
    s.drag(0, 50);
    s.rig.device->advance(1500);
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::artikelVoorpagina);
    EXPECT_EQ(s.rig.app->run().artikel.lijstnummer(), 5);
    // The article's index counts feed items: slide 2 shows item 0 because the advert has slide 1.
    EXPECT_EQ(s.rig.app->run().artikel.index(), 0);
}

TEST(Slider, PauseHoldsTheSlideUntilResumedAndTheBarRestarts) {
    SliderRig s(std::vector<bool>(10, true));
    auto& sl = s.slider();
    auto pauze = s.rig.app->run().voorpagina.pane().find("slider.pauze");
    auto tap = [&] {
        const auto b = pauze->localBounds();
        // localToGlobal already gives pixels, so no canvas ratio is applied here.
        const auto p = pauze->localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
        s.rig.device->press(p.x, p.y);
        s.rig.device->advance(30);
        s.rig.device->release(p.x, p.y);
    };
    tap();
    // The status names what the button offers next, not what the slider is doing: play while it is
    // held, pauze while it runs.
    EXPECT_EQ(s.rig.app->run().voorpagina.slider().pauzeStatus(), news::SliderStand::play);
    EXPECT_TRUE(pauze->child("play_mc")->visible());
    // More than three turns of 6 seconds, so a slider that kept running would have moved on.
    s.rig.device->advance(20'000);
    EXPECT_EQ(sl.picteller(), 1);
    tap();
    EXPECT_EQ(s.rig.app->run().voorpagina.slider().pauzeStatus(), news::SliderStand::pauze);
    const auto staaf = s.rig.app->run().voorpagina.pane().find("slider.indistaaf");
    // The bar is almost empty right after resuming: the slide gets a full turn again, not the rest
    // of the old one.
    EXPECT_LT(staaf->height(), 1);
    s.rig.device->advance(6100);
    EXPECT_EQ(sl.picteller(), 2);
}

}  // namespace
