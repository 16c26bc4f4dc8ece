/*
 * Drives a ScrollList with a simulated finger and clock, and checks where the list comes to rest,
 * which texts show and what the host is told. ListRig builds the list's nodes by hand around a
 * real app, and RowRig adds the handlers that turn a press on the row into an opening. Positions
 * are in units unless a line speaks of pixels; the rig multiplies by the canvas ratio when it
 * touches the device. A test usually presses, drags frame by frame, releases and then waits out
 * the motion, since both the speed and the stillness of the finger are judged over simulated time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "news/scroll_list.h"
#include "stage/shape.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"

namespace {

using news::ScrollList;
using state::kRest;

// The filled rectangle is what gives the node its width and height; the list's bounds and the hits
// on the row rest on such sizes.
stage::Node::Ptr block(const std::string& name, double w, double h) {
    auto s = stage::Shape::make(name);
    s->add({stage::RectCmd{{0, 0, w, h}}, stage::Paint::filled(0xFFEEEEEE)});
    return s;
}

// What the list tells the app around it, counted; the clock is the app's, and the slider's
// pictures are pressed when the test says so.
struct CountingHost : news::ScrollListHost, news::SliderPeer {
    explicit CountingHost(shell::appbasis& app) : app(app) {}
    [[nodiscard]] std::string getTime() const override {
        return testing_support::as<news::ScrollListHost>(app).getTime();
    }
    void verversnu() override { ++refreshes; }
    [[nodiscard]] bool picsleep() const override { return onSlider; }
    // Starts and ends are counted apart, so a test can demand exactly one end for a gesture,
    // however many phases the motion had.
    void listMoving(bool moving) override { ++(moving ? motionStarts : motionEnds); }
    shell::appbasis& app;
    bool onSlider = false;
    int refreshes = 0, motionStarts = 0, motionEnds = 0;
};

// A list of a known height on a 480 x 800 phone (1.5 pixels per unit), with a row at y 300.
struct ListRig {
    explicit ListRig(double contentHeight = 2000) : app(*rig.app), sched(rig.device->stage().scheduler()) {
        // 480 pixels over a width of 320 units gives 1.5.
        EXPECT_EQ(app.canvas().verhouding, 1.5);  // the canvas is the device's from the start

        list = stage::Node::make("scrolllijst");
        const auto metrics = rig.device->stage().metrics();
        auto ververs = stage::TextField::make("ververs_txt", metrics);
        ververs->setText("Trek omlaag om te verversen...");
        // The three texts get a negative y, above the list's content, so they come into view when
        // the list is pulled down.
        ververs->setY(-52);
        auto statisch = stage::TextField::make("statisch_txt", metrics);
        statisch->setY(-32);
        auto bijgewerkt = stage::TextField::make("bijgewerkt_txt", metrics);
        bijgewerkt->setY(-32);
        for (const auto& t : {ververs, statisch, bijgewerkt}) list->addChild(t);
        // With a content of only 100 units this filler is the lowest child, so a short list still
        // has a height close to that of the screen.
        list->addChild(block("opvulling", 320, app.canvas().schermhoog - 66.67));
        list->addChild(block("inhoud", 320, contentHeight));
        row = stage::Node::make("rij");
        row->addChild(block("vlak", 320, 68));
        flits = block("flits", 320, 68);
        flits->setVisible(false);
        row->addChild(flits);
        row->setY(300);
        // The row starts out cached, so that the tap tests can see a press switch caching off and
        // a release or a move switch it back on.
        row->setCacheAsBitmap(true);
        list->addChild(row);
        list->setY(kRest);
        indi = block("indi", 3, 100);
        indi->setX(316);
        indi->setAlpha(0);
        app.root().addChild(list);
        app.root().addChild(indi);

        // The nodes are already in the app's tree here, and arm comes last, after the slider's
        // peer has been attached.
        scroll = std::make_unique<ScrollList>(rig.device->stage(),
                                              news::Finger(app.root(), rig.device->stage().touch()),
                                              app.canvas(), app, host, list, indi);
        scroll->attachSlider(host);
        scroll->arm();
    }

    [[nodiscard]] stage::TextField& text(const std::string& name) const {
        return *list->childAs<stage::TextField>(name);
    }
    [[nodiscard]] double y() const { return list->y(); }

    void press(double x, double y) {
        // The position is kept because release lifts the finger where it last was and drag starts
        // from there.
        fx = x;
        fy = y;
        rig.device->press(fx * app.canvas().verhouding, fy * app.canvas().verhouding);
    }
    void moveTo(double x, double y) {
        fx = x;
        fy = y;
        rig.device->move(fx * app.canvas().verhouding, fy * app.canvas().verhouding);
    }
    void release() { rig.device->release(fx * app.canvas().verhouding, fy * app.canvas().verhouding); }
    // Runs time up to and including the next frame.
    void frame() {
        // Jumps from one due moment to the next until the frame count rises. The minimum of 0.001
        // keeps time moving when something is due right now, or the loop could ask for an advance
        // of zero.
        const auto n = sched.frameCount();
        while (sched.frameCount() == n) rig.device->advance(std::max(sched.nextDue() - sched.now(), 0.001));
    }
    // The finger moves dy units down in equal steps, one step per frame.
    void drag(double dy, int steps) {
        // Taken once, because moveTo overwrites fy. A drag of 100 in 12 steps thus goes to start +
        // 8.33, start + 16.67 and so on, without adding up rounding errors.
        const double start = fy;
        for (int i = 1; i <= steps; ++i) {
            moveTo(fx, start + dy * i / steps);
            frame();
        }
    }
    void wait(double ms) { rig.device->advance(ms); }

    // The order of the members matters. The rig comes first because app and sched refer into it,
    // and scroll comes after the host and the nodes, so that it is destroyed before the things it
    // works on.
    testing_support::AppRig rig{[] {
        sim::SimOptions o;
        o.widthPx = 480;
        o.heightPx = 800;
        return o;
    }()};
    shell::appbasis& app;
    stage::Scheduler& sched;
    stage::Node::Ptr list, row, flits, indi;
    CountingHost host{app};
    std::unique_ptr<ScrollList> scroll;
    // Shorthands for the host's counters; they must be declared after host, which they bind to.
    int& refreshes = host.refreshes;
    int& motionStarts = host.motionStarts;
    int& motionEnds = host.motionEnds;
    double fx = 0, fy = 0;
};

constexpr double kSettle = 520;  // a 0.5 s motion plus the frame that ends it

TEST(ScrollList, PullDownFarEnoughRefreshesOnRelease) {
    struct Case {
        double pull;
        bool refresh;
        const char* text;
    };
    for (const Case c : {Case{60, true, "laat los om te verversen..."},
                         {40, false, "Trek omlaag om te verversen..."},
                         // both sides of the 50 units
                         Case{51, true, "laat los om te verversen..."},
                         {49, false, "Trek omlaag om te verversen..."}}) {
        SCOPED_TRACE(c.pull);
        ListRig r;
        r.press(160, 100);
        r.frame();
        // The first step past the top only re-anchors; the rest move the list at 0.3.
        const int steps = 101;
        // The extra step makes up for the one lost to re-anchoring. For a pull of 60 the finger
        // travels 60 / 0.3 * 101 / 100 = 202 units, 2 per step; the last 100 steps count, and 200
        // * 0.3 gives 60.
        r.drag(c.pull / 0.3 * steps / (steps - 1), steps);
        EXPECT_NEAR(r.y(), kRest + c.pull, 1e-6);
        EXPECT_EQ(r.text("ververs_txt").text(), c.text);
        EXPECT_EQ(r.scroll->ververswens(), c.refresh ? "ja" : "nee");

        r.release();
        EXPECT_EQ(r.refreshes, c.refresh ? 1 : 0);
        // No simulated time passes between the release and these checks, so the time asked for
        // here is the time the list wrote down.
        EXPECT_EQ(r.text("bijgewerkt_txt").text(),
                  c.refresh ? testing_support::as<news::ScrollListHost>(r.app).getTime() : "");
        EXPECT_EQ(r.scroll->HPbijgewerkt() == testing_support::as<news::ScrollListHost>(r.app).getTime(),
                  c.refresh);
        r.wait(kSettle);
        EXPECT_NEAR(r.y(), kRest, 1e-9);
        EXPECT_EQ(r.text("ververs_txt").text(), "Trek omlaag om te verversen...");
        EXPECT_EQ(r.scroll->ververswens(), "nee");
        EXPECT_EQ(r.app.nav().interkeus, state::Gebaar::los);
        EXPECT_EQ(r.motionEnds, 1);
    }
}

TEST(ScrollList, BeyondEitherEndTheListMovesAtThreeTenthsAndSettlesBack) {
    struct Case {
        const char* what;
        double content;
        double startFromBottom;  // start at the bottom bound plus this; NaN: at rest
        double dy;
        // A finger travel of 90 in ten steps is 9 per step. Beyond an end the first step
        // re-anchors, leaving 81 at three tenths, or 24.3 units; within bounds the full 90 counts.
        double moved;
        bool settlesAtBottom;
    };
    // NaN marks a start at rest. It equals nothing, itself included, hence the isnan checks below.
    const double rest = NAN;
    for (const Case c : {
             Case{"past the top", 2000, rest, 90, 0.3 * 81, false},
             Case{"past the bottom", 2000, 0, -90, -0.3 * 81, true},
             Case{"within bounds", 2000, 400, -90, -90, false},
             // Content shorter than the screen: the list rests at the top, never lower.
             Case{"short list pushed up", 100, rest, -90, -0.3 * 81, true},
         }) {
        SCOPED_TRACE(c.what);
        ListRig r(c.content);
        if (!std::isnan(c.startFromBottom)) r.list->setY(r.scroll->bottomBound() + c.startFromBottom);
        const double start = r.y();
        r.press(160, 250);
        r.frame();
        r.drag(c.dy, 10);
        EXPECT_NEAR(r.y() - start, c.moved, 1e-6);
        r.wait(100);  // held still: the release only settles
        r.release();
        r.wait(kSettle);
        if (c.settlesAtBottom) {
            EXPECT_NEAR(r.y(), r.scroll->bottomBound(), 1e-9);
        } else if (std::isnan(c.startFromBottom)) {
            EXPECT_NEAR(r.y(), kRest, 1e-9);
        } else {
            EXPECT_NEAR(r.y(), start + c.moved, 1e-9);
        }
        EXPECT_LE(r.scroll->bottomBound(), kRest);
    }
}

TEST(ScrollList, PushedPastItsEndTheContentSettlesWithItsBottomOnTheScreensBottom) {
    ListRig r(2000);
    // The screen is 800 / 1.5 = 533.33 units high, so content of 2000 has its bottom on the
    // screen's bottom at y -1466.67. From -1400 the drag of 300 goes well past that.
    r.list->setY(-1400);
    r.press(160, 400);
    r.frame();
    r.drag(-300, 20);
    r.wait(100);
    r.release();
    r.wait(kSettle);
    // In pixels: the refresh texts above the content take no part in how far it scrolls.
    const auto content = r.list->child("inhoud");
    EXPECT_NEAR(r.list->localToGlobal({0, content->boundsInParent().bottom()}).y, 800, 1e-6);
}

TEST(ScrollList, IndicatorFadesInFollowsTheListAndFadesOut) {
    ListRig r;
    EXPECT_DOUBLE_EQ(r.indi->alpha(), 0);
    r.press(160, 250);
    // Long enough for the fade to finish; the finger stays down, which keeps the bar in view.
    r.wait(600);
    EXPECT_NEAR(r.indi->alpha(), 1, 1e-9);
    EXPECT_NEAR(r.indi->y(), kRest, 1e-9);
    r.release();
    r.wait(600);
    EXPECT_NEAR(r.indi->alpha(), 0, 1e-9);
    // At the bottom bound the bar reaches the bottom of the screen.
    r.list->setY(r.scroll->bottomBound());
    // The list was moved by hand, so a frame has to run before the bar can have followed it.
    r.frame();
    EXPECT_NEAR(r.indi->y() + r.indi->height(), r.app.canvas().schermhoog, 1e-6);
}

TEST(ScrollList, FlickGlidesByTheMeasuredSpeedUnlessTheFingerCameToRest) {
    struct Case {
        const char* what;
        double dy;
        int steps;
        // A hold of 60 ms is sure to contain one of the 40 ms checks.
        double holdMs;  // finger still before lifting
        bool glides;
    };
    for (const Case c : {
             Case{"steady drag released while moving", 100, 12, 0, true},
             Case{"same drag, finger still for the last 40 ms", 100, 12, 60, false},
             // Released before the first stillness check, which would not have seen it move.
             Case{"quick flick of 8 units", 8, 2, 0, true},
             Case{"quick move of 5 units is no flick", 5, 2, 0, false},
         }) {
        SCOPED_TRACE(c.what);
        ListRig r;
        r.list->setY(-400);
        r.press(160, 250);
        const double pressedAt = r.sched.now();
        r.drag(c.dy, c.steps);
        r.wait(c.holdMs);
        // Read before the release, because the release may start the glide that is measured
        // against it.
        const double atRelease = r.y();
        const double t = r.sched.now() - pressedAt;
        r.release();
        EXPECT_EQ(r.scroll->beweegt(), c.glides);
        r.wait(1020);
        // The glide is the finger's travel times 66.67 over the press time in ms, times 4. For 100
        // units in 200 ms that is 100 * 0.3333 * 4 = 133.3 units beyond the point of release.
        const double g = (r.fy - 250) * (66.66666666666 / t) * 4;
        EXPECT_NEAR(r.y(), c.glides ? atRelease + g : atRelease, 1e-6);
        EXPECT_FALSE(r.scroll->beweegt());
        EXPECT_EQ(r.app.nav().interkeus, state::Gebaar::los);
        EXPECT_EQ(r.motionEnds, 1);
    }
}

// The stillness bound: a finger that moved exactly 2 units since the last 40 ms check still moves.
TEST(ScrollList, TwoUnitsInTheLastFortyMillisecondsStillGlide) {
    // The -2 shows that the distance counts in either direction, and 1.99 falls just short of the
    // bound.
    for (const auto& [last, glides] :
         std::vector<std::pair<double, bool>>{{2, true}, {1.99, false}, {-2, true}}) {
        SCOPED_TRACE(last);
        ListRig r;
        r.list->setY(-400);
        r.press(160, 250);
        const double pressedAt = r.sched.now();
        r.drag(100, 12);
        r.wait(60);  // held still: the next check finds it so
        // The checks run every 40 ms counted from the press. If 265 ms had passed, the last check
        // was 25 ms ago, and waiting 40 - 25 + 1 = 16 ms ends 1 ms after the check at 280.
        const double sinceCheck = std::fmod(r.sched.now() - pressedAt, 40);
        r.wait(40 - sinceCheck + 1);  // just after a check
        r.moveTo(r.fx, r.fy + last);
        r.wait(40);  // just after the next check, which sees the move
        r.release();
        EXPECT_EQ(r.scroll->beweegt(), glides);
    }
}

TEST(ScrollList, GlideNearAnEndOvershootsAndSettles) {
    struct Case {
        const char* what;
        bool top;
        double startFromEnd;  // relative to the end it settles at
        double dy;
        // Measured from the end, like the start. For the top, 100 - kRest means that the list
        // turns back at a y of 100, whatever kRest is.
        double overshoot;
    };
    // Top: a glide of 66.67 from y -20 would end 20 units below the rest.
    for (const Case c : {Case{"top", true, -20 - 100.0 / 3 - kRest, 100.0 / 3, 100 - kRest},
                         Case{"bottom", false, 50, -40, -33.33333}}) {
        SCOPED_TRACE(c.what);
        ListRig r;
        const double end = c.top ? kRest : r.scroll->bottomBound();
        r.list->setY(end + c.startFromEnd);
        r.press(160, 250);
        // One step per frame, so the time of the drag is fixed. At 60 frames a second eight steps
        // take 133.3 ms, and 33.33 units then glide 33.33 * 66.67 / 133.3 * 4 = 66.67.
        r.drag(c.dy, 8);
        r.release();
        EXPECT_TRUE(r.scroll->beweegt());
        EXPECT_EQ(r.text("statisch_txt").visible(), !c.top);
        // Two motions follow each other: the first wait ends at the overshoot, the second back at
        // the end itself.
        r.wait(kSettle);
        EXPECT_NEAR(r.y(), end + c.overshoot, 0.01);
        // Overshooting is no pull by the finger, so the refresh texts stay hidden although the
        // list is past its top.
        EXPECT_FALSE(r.text("ververs_txt").visible());
        EXPECT_FALSE(r.text("bijgewerkt_txt").visible());
        r.wait(kSettle);
        EXPECT_NEAR(r.y(), end, 1e-9);
        EXPECT_FALSE(r.scroll->beweegt());
        // The glide and the way back are reported as one motion.
        EXPECT_EQ(r.motionEnds, 1);
    }
}

TEST(ScrollList, PressStopsAGlideWhereItIsAndIsNoTap) {
    ListRig r;
    r.list->setY(-400);
    r.press(160, 250);
    r.drag(-100, 6);
    r.release();
    // Short enough to catch the list in the middle of its glide.
    r.wait(200);
    const double stopped = r.y();
    r.press(160, 250);
    // The press lands on a moving list, so the tap check refuses to start and the row under the
    // finger cannot open.
    EXPECT_FALSE(r.scroll->rijcheck().start(r.flits, r.row, r.fy));
    r.wait(500);
    EXPECT_NEAR(r.y(), stopped, 1e-9);
    // While the finger is down the list still counts as moving, even though it stands still; the
    // release ends that.
    EXPECT_TRUE(r.scroll->beweegt());
    r.release();
    EXPECT_FALSE(r.scroll->beweegt());
}

TEST(ScrollList, ReleaseInTheMillisecondOfATurnDoesNotGlide) {
    ListRig r;
    r.list->setY(-400);
    r.press(160, 250);
    r.drag(30, 3);
    // The finger turns above the press point and lifts within the same frame.
    double atRelease = NAN;
    stage::ScopedConnection lift = r.sched.onFrame([&] {
        // atRelease doubles as a flag: once it holds a number the finger has been lifted, and
        // later frames must not lift it again.
        if (!std::isnan(atRelease)) return;
        atRelease = r.y();
        r.release();
    });
    // From 280 to 240 the finger reverses its direction and passes the press point at 250.
    r.moveTo(160, 240);
    r.frame();
    lift.disconnect();
    r.wait(1020);
    // The speed divides by elapsed time. Measured from a turn in this same millisecond that time
    // would be zero, and the list's position could become infinite or NaN.
    EXPECT_TRUE(std::isfinite(r.y()));
    EXPECT_NEAR(r.y(), atRelease, 1e-9);
    EXPECT_FALSE(r.scroll->beweegt());
    EXPECT_EQ(r.app.nav().interkeus, state::Gebaar::los);
}

TEST(ScrollList, OnTheSliderTheFirstClearDirectionTakesTheFinger) {
    struct Case {
        double across, down;
        state::Gebaar owner;
        bool listMoves;
    };
    for (const Case c :
         {Case{12, 5, state::Gebaar::slider, false}, Case{5, 12, state::Gebaar::lijst, true}}) {
        SCOPED_TRACE(state::naam(c.owner));
        ListRig r;
        r.host.onSlider = true;
        r.list->setY(-400);
        r.press(160, 150);
        // The motion is reported at the press, before it is known whether the slider or the list
        // gets the finger.
        EXPECT_EQ(r.motionStarts, 1);
        r.moveTo(160 + c.across, 150 + c.down);
        r.wait(1);
        EXPECT_EQ(r.app.nav().interkeus, c.owner);
        r.drag(30, 3);
        // The list makes up for the movement made while undecided: -400 + 12 + 30 = -358. If the
        // slider took the finger, the list stays at -400.
        EXPECT_NEAR(r.y(), c.listMoves ? -400 + c.down + 30 : -400, 1e-9);
        r.wait(100);
        r.release();
        EXPECT_EQ(r.app.nav().interkeus, state::Gebaar::los);
        // One end is reported in both cases, also when the slider took over, so that it matches
        // the start.
        EXPECT_EQ(r.motionEnds, 1);
    }
}

TEST(ScrollList, UndecidedSliderPressLiftedEndsTheChecks) {
    ListRig r;
    r.host.onSlider = true;
    r.press(160, 150);
    r.wait(20);
    r.release();
    EXPECT_FALSE(r.scroll->houvast());
    const double y = r.y();
    // With the finger gone, a move this large would shift the list if any of the press's checks
    // were still running.
    r.moveTo(160, 300);
    r.wait(100);
    EXPECT_NEAR(r.y(), y, 1e-9);
    EXPECT_EQ(r.motionEnds, 1);
}

// The row's press and release handlers as the list screens attach them.
struct RowRig : ListRig {
    RowRig() {
        pressConn = row->pressed().connect([this](const auto&) { scroll->rijcheck().start(flits, row, fy); });
        releaseConn = row->released().connect([this](const auto&) {
            row->setCacheAsBitmap(true);
            if (!scroll->rijcheck().isTap(*row)) return;
            // A refused beginTap fails the test and leaves this handler, so opened counts accepted
            // taps only.
            ASSERT_TRUE(testing_support::as<state::NavigatieOps>(app).beginTap());
            ++opened;
            scroll->rijcheck().stop();
            // From here the list no longer follows the finger, so it cannot shift while the
            // opening waits.
            scroll->disarm();
        });
    }
    int opened = 0;
    // These belong to the derived struct and so are cut before the base destroys the row and the
    // scroll list that the handlers use.
    stage::ScopedConnection pressConn, releaseConn;
};

TEST(TapCheck, APressThatMovesTenUnitsIsNoTap) {
    struct Case {
        double dy;
        bool tap;
    };
    for (const Case c : {Case{9, true}, Case{10, false}, Case{-10, false}}) {
        SCOPED_TRACE(c.dy);
        RowRig r;
        r.list->setY(-100);
        // The row starts at 300 in the list, so this is 30 units into its height of 68, and a move
        // of 10 units does not leave it.
        r.press(160, r.y() + 330);
        EXPECT_TRUE(r.flits->visible());
        EXPECT_FALSE(r.row->cacheAsBitmap());
        r.drag(c.dy, 4);
        // The verdict falls during the drag, before the release: at 10 units the highlight goes
        // out and the row is cached again.
        EXPECT_EQ(r.scroll->rijcheck().sleep(), c.tap ? "nee" : "ja");
        EXPECT_EQ(r.flits->visible(), c.tap);
        EXPECT_EQ(r.row->cacheAsBitmap(), !c.tap);
        r.release();
        EXPECT_EQ(r.opened, c.tap ? 1 : 0);
        // An opening leaves the highlight on while the opening waits.
        EXPECT_EQ(r.flits->visible(), c.tap);
    }
}

TEST(TapCheck, OpeningTapDetachesTheListAndEndsItsPress) {
    RowRig r;
    r.press(160, r.y() + 330);
    r.wait(50);
    r.release();
    ASSERT_EQ(r.opened, 1);
    EXPECT_FALSE(r.scroll->armed());
    // The opening itself closes the gesture, so the next screen does not inherit a finger that
    // still belongs to the list.
    EXPECT_EQ(r.app.nav().interkeus, state::Gebaar::los);
    EXPECT_EQ(r.motionEnds, 1);
    // A second tap while the first is handled opens nothing; the list stays put.
    r.press(160, r.y() + 330);
    // The row's handler is still connected and calls start again, but no check comes of it.
    EXPECT_FALSE(r.scroll->rijcheck().running());
    r.drag(-60, 4);
    r.release();
    EXPECT_EQ(r.opened, 1);
    EXPECT_NEAR(r.y(), kRest, 1e-9);
}

TEST(TapCheck, ReleaseOffTheRowClearsTheHighlight) {
    RowRig r;
    // The row's top at 300 plus its height of 68. The finger goes from 1 above this edge to 8
    // below it: 9 units, one short of what would end the tap by distance.
    const double rowBottom = r.y() + 368;
    r.press(160, rowBottom - 1);
    // Pulled past the top, the list lags behind: the finger leaves the row within the band.
    r.moveTo(160, rowBottom + 8);
    r.frame();
    r.release();
    EXPECT_EQ(r.opened, 0);
    EXPECT_FALSE(r.flits->visible());
    EXPECT_TRUE(r.row->cacheAsBitmap());
    EXPECT_FALSE(r.scroll->rijcheck().running());
}

}  // namespace
