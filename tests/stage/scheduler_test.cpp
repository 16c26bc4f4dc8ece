/*
 * Checks the clock behind timers, delays and frames by moving it by hand with advanceTo and noting
 * what ran and when. Whatever falls due on the way runs in time order, with now() giving its own
 * due time and not the end of the advance. Frames lie on a fixed beat of 1000/60 ms counted from
 * zero, whether or not a listener wants them. Times are exact, so the tests can compare them
 * without waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/scheduler.h"

namespace {

TEST(Scheduler, RepeatingTimerTicksEveryDelayUntilStopped) {
    stage::Scheduler s;
    stage::Timer t(s, 40);
    std::vector<double> at;
    (void)t.ticked().connect([&] { at.push_back(s.now()); });
    t.start();
    // One advance runs three ticks, at 40, 80 and 120; the next would be at 160.
    s.advanceTo(130);
    EXPECT_EQ(at, (std::vector<double>{40, 80, 120}));
    EXPECT_EQ(t.currentCount(), 3);
    t.stop();
    s.advanceTo(400);
    EXPECT_EQ(at.size(), 3U);
    t.start();  // a stopped timer starts a full delay later, keeping its count
    s.advanceTo(445);
    EXPECT_EQ(at.back(), 440);
    EXPECT_EQ(t.currentCount(), 4);
    // Unlike stop, reset also sets the count back to zero.
    t.reset();
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 0);
}

TEST(Scheduler, TimerWithRepeatCountCompletesOnce) {
    stage::Scheduler s;
    stage::Timer t(s, 700, 1);
    int ticks = 0, completes = 0;
    (void)t.ticked().connect([&] { ++ticks; });
    (void)t.completed().connect([&] { ++completes; });
    t.start();
    s.advanceTo(699);
    EXPECT_EQ(ticks, 0);
    // Time for seven ticks of 700 ms, yet the repeat count of 1 ends the timer after the first.
    s.advanceTo(5000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());
}

TEST(Scheduler, FramesRunSixtyTimesASecondAndInterleaveWithTimersInTimeOrder) {
    stage::Scheduler s;
    std::vector<std::string> events;
    auto c = s.onFrame([&] { events.push_back("frame"); });
    stage::Delay d(s, 10, [&] { events.push_back("timer"); });
    // The timer is due at 10 and the first frame at about 16.7, so the timer comes first although
    // the frame listener was added earlier.
    s.advanceTo(20);
    EXPECT_EQ(events, (std::vector<std::string>{"timer", "frame"}));
    s.advanceTo(1000);
    // Frame 60 falls exactly on 1000 and counts: advanceTo includes its end time.
    EXPECT_EQ(s.frameCount(), 60U);
}

TEST(Scheduler, DroppedOrCancelledDelayNeverFires) {
    stage::Scheduler s;
    int fired = 0;
    stage::Delay kept(s, 5, [&] { ++fired; });
    kept.cancel();
    {
        // Going out of scope cancels a delay as cancel() does, so a Delay has to be kept for as
        // long as it should be able to fire.
        stage::Delay dropped(s, 5, [&] { ++fired; });
    }
    s.advanceTo(100);
    EXPECT_EQ(fired, 0);
}

// What a delay holds (a reply, a photo) is handed to its callback as it is, not copied on the way.
TEST(Scheduler, ADelayHandsItsCallbackWhatItHoldsWithoutACopy) {
    struct Counted {
        int* copies;
        explicit Counted(int* c) : copies(c) {}
        Counted(const Counted& o) : copies(o.copies) { ++*copies; }
        Counted(Counted&&) noexcept = default;
    };
    stage::Scheduler s;
    int copies = 0;
    int fired = 0;
    // The lambda must be mutable: in a const one, std::move(held) would pick the copy constructor
    // and be counted as a copy.
    stage::Delay d(s, 5, [held = Counted(&copies), &fired]() mutable {
        [[maybe_unused]] const Counted taken = std::move(held);
        ++fired;
    });
    copies = 0;  // whatever building the callback took
    s.advanceTo(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(copies, 0);
    EXPECT_FALSE(d.pending());
}

TEST(Scheduler, TimerStartedInsideATickRunsLater) {
    stage::Scheduler s;
    stage::Timer a(s, 10, 1), b(s, 1);
    std::vector<double> bAt;
    (void)a.ticked().connect([&] { b.start(); });
    (void)b.ticked().connect([&] {
        bAt.push_back(s.now());
        // b has no repeat count and would tick on to 50; stopping it from inside its own tick must
        // take effect at once.
        if (bAt.size() == 3) b.stop();
    });
    a.start();
    s.advanceTo(50);
    // Started at 10 during a's tick, b first ticks at 11, a full delay later, and not within the
    // same moment.
    EXPECT_EQ(bAt, (std::vector<double>{11, 12, 13}));
}

}  // namespace

namespace {

TEST(Scheduler, FramesNobodyWantsAreSkippedAndTheBeatIsKept) {
    stage::Scheduler s;
    bool live = false;
    std::vector<double> at;
    auto c = s.onFrame([&] { at.push_back(s.now()); }, [&] { return live; });
    EXPECT_FALSE(s.framesWanted());
    // With no timer pending and no frame wanted there is nothing to wake for.
    EXPECT_TRUE(std::isinf(s.nextWake()));
    s.advanceTo(1005);
    EXPECT_TRUE(at.empty());
    EXPECT_EQ(s.frameCount(), 60U);  // passed over, still counted
    stage::Delay d(s, 495, [] {});
    EXPECT_EQ(s.nextWake(), 1500);
    live = true;
    // Frame 61, at about 1016.7, now comes before the delay at 1500. It is counted from zero and
    // not from 1005, where the clock stands.
    EXPECT_NEAR(s.nextWake(), 1000.0 * 61 / 60, 1e-9);
    s.advanceTo(1040);
    // Frames 61 and 62 fall before 1040; frame 63 would be at 1050.
    ASSERT_EQ(at.size(), 2U);
    EXPECT_NEAR(at[0], 1000.0 * 61 / 60, 1e-9);
    EXPECT_NEAR(at[1], 1000.0 * 62 / 60, 1e-9);
}

TEST(Scheduler, AFrameOnATimersTimeComesAfterItAlsoAfterIdling) {
    stage::Scheduler s;
    bool live = false;
    std::vector<std::string> events;
    auto c = s.onFrame([&] { events.push_back("frame " + std::to_string(s.now())); }, [&] { return live; });
    // The second argument says whether this listener needs frames, not whether it hears one that
    // runs: a frame wanted by another reaches it too.
    auto idle = s.onFrame([&] { events.push_back("idle"); }, [] { return false; });
    stage::Delay d(s, 1000, [&] {
        events.push_back("timer");
        live = true;
    });
    s.advanceTo(1010);
    // Frame 60 falls at 1000 too: it runs after the timer, and the idle listener runs with it.
    EXPECT_EQ(events, (std::vector<std::string>{"timer", "frame " + std::to_string(1000.0), "idle"}));
}

}  // namespace
