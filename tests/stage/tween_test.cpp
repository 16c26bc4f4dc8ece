#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/lifetime.h"
#include "stage/shape.h"
#include "stage/stage.h"

namespace {

struct TweenRig : ::testing::Test {
    stage::Stage stage{320, 480, nullptr};
    stage::Node::Ptr node = stage::Node::make("n");
    void advance(double ms) { stage.scheduler().advanceTo(stage.now() + ms); }
};

struct CurveCase {
    stage::Ease ease;
    double expectedAtHalf;
};

class CurveTest : public TweenRig, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveTest, ValueHalfwayFollowsTheCurve) {
    // Magnified so far that every frame moves it by device pixels: each frame is written.
    auto zoom = stage::Node::make("zoom");
    zoom->setScale(1e7);
    zoom->addChild(node);
    stage.tweens().tween(node, stage::Prop::X, GetParam().ease, 0, 100, 1.2);
    advance(600);
    EXPECT_NEAR(node->x(), GetParam().expectedAtHalf, 1e-6);
}

// Halfway through 1.2 s lands exactly on frame 36.
INSTANTIATE_TEST_SUITE_P(Curves, CurveTest,
                         ::testing::Values(CurveCase{stage::Ease::QuadOut, 75},
                                           CurveCase{stage::Ease::Linear, 50},
                                           CurveCase{stage::Ease::StrongIn, 3.125},
                                           CurveCase{stage::Ease::StrongOut, 96.875},
                                           CurveCase{stage::Ease::StrongInOut, 50}));

TEST_F(TweenRig, StartsFromBeginAndEndsExactlyOnFinishWithItsCompletion) {
    node->setX(40);
    int done = 0;
    stage.tweens().tween(node, stage::Prop::X, stage::Ease::QuadOut, 10, 90, 0.5, [&] { ++done; });
    EXPECT_EQ(node->x(), 10);
    advance(490);
    EXPECT_EQ(done, 0);
    advance(30);
    EXPECT_EQ(node->x(), 90);
    EXPECT_EQ(done, 1);
    advance(1000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(stage.tweens().active(), 0U);
}

TEST_F(TweenRig, NewTweenOfSamePropertyEndsTheRunningOneWithoutItsCompletion) {
    std::vector<std::string> done;
    stage.tweens().to(node, stage::Prop::X, 100, 1.0, stage::Ease::Linear, [&] { done.push_back("x1"); });
    stage.tweens().to(node, stage::Prop::Y, 100, 1.0, stage::Ease::Linear, [&] { done.push_back("y"); });
    advance(500);
    const double xAtSwitch = node->x();
    stage.tweens().to(node, stage::Prop::X, -20, 0.5, stage::Ease::Linear, [&] { done.push_back("x2"); });
    EXPECT_EQ(node->x(), xAtSwitch);  // carries on from where the first left it
    advance(2000);
    EXPECT_EQ(node->x(), -20);
    EXPECT_EQ(node->y(), 100);
    EXPECT_EQ(done, (std::vector<std::string>{"y", "x2"}));
}

TEST_F(TweenRig, SamePropertyOfAnotherNodeIsNotTouched) {
    auto other = stage::Node::make("o");
    int done = 0;
    stage.tweens().to(other, stage::Prop::Alpha, 0, 0.3, stage::Ease::QuadOut, [&] { ++done; });
    stage.tweens().to(node, stage::Prop::Alpha, 0, 0.3);
    advance(400);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(other->alpha(), 0);
}

TEST_F(TweenRig, CompletionsInOneFrameRunInCreationOrderAndMayChain) {
    std::vector<std::string> order;
    auto b = stage::Node::make("b");
    stage.tweens().to(b, stage::Prop::X, 5, 0.2, stage::Ease::QuadOut, [&] { order.push_back("b"); });
    stage.tweens().to(node, stage::Prop::X, 5, 0.2, stage::Ease::QuadOut, [&] {
        order.push_back("n");
        stage.tweens().to(node, stage::Prop::X, 0, 0.1, stage::Ease::QuadOut,
                          [&] { order.push_back("n-back"); });
    });
    advance(250);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "n"}));
    advance(200);
    EXPECT_EQ(order.back(), "n-back");
    EXPECT_EQ(node->x(), 0);
}

TEST_F(TweenRig, PauseHoldsTheValueResumeFinishesRestartBeginsAgain) {
    int done = 0;
    auto t = stage.tweens().tween(node, stage::Prop::X, stage::Ease::Linear, 0, 100, 1.0, [&] { ++done; });
    advance(300);
    t->pause();
    const double held = node->x();
    advance(5000);
    EXPECT_EQ(node->x(), held);
    EXPECT_EQ(done, 0);
    t->resume();
    advance(650);
    EXPECT_EQ(done, 0);
    advance(100);
    EXPECT_EQ(done, 1);
    t->restart();
    EXPECT_EQ(node->x(), 0);
    advance(500);
    EXPECT_NEAR(node->x(), 50, 1e-6);
    advance(600);
    EXPECT_EQ(done, 2);
}

TEST_F(TweenRig, StopAllEndsEveryTweenOfTheNodeSilently) {
    int done = 0;
    stage.tweens().to(node, stage::Prop::X, 100, 1.0, stage::Ease::QuadOut, [&] { ++done; });
    stage.tweens().to(node, stage::Prop::Alpha, 0, 1.0, stage::Ease::QuadOut, [&] { ++done; });
    advance(100);
    stage.tweens().stopAll(*node);
    const double x = node->x();
    advance(2000);
    EXPECT_EQ(node->x(), x);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenRig, WidthTweenFromZeroGrowsAShapeToItsTarget) {
    auto bar = stage::Shape::make("balk");
    bar->add({stage::RectCmd{{0, 0, 300, 4}}, stage::Paint::filled(0xFFFFFFFF)});
    bar->setWidth(0);
    EXPECT_EQ(bar->width(), 0);
    stage.tweens().to(bar, stage::Prop::Width, 120, 0.8);
    advance(900);
    EXPECT_NEAR(bar->width(), 120, 1e-9);
    EXPECT_NEAR(bar->scaleX(), 0.4, 1e-9);
}

TEST_F(TweenRig, TweenOfADroppedNodeEndsQuietly) {
    int done = 0;
    {
        auto gone = stage::Node::make("gone");
        stage.tweens().to(gone, stage::Prop::X, 100, 0.5, stage::Ease::QuadOut, [&] { ++done; });
    }
    advance(1000);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stage.tweens().active(), 0U);
}

// A completion tied to an owner's Lifetime runs while the owner lives and never after it is gone;
// the tween itself runs on to its end either way.
TEST_F(TweenRig, ACompletionTiedToAGoneOwnerDoesNotRun) {
    for (const bool ownerGoes : {false, true}) {
        SCOPED_TRACE(ownerGoes);
        node->setX(0);
        int done = 0;
        auto owner = std::make_unique<stage::Lifetime>();
        stage.tweens().to(node, stage::Prop::X, 100, 0.5, stage::Ease::QuadOut,
                          owner->guard([&done] { ++done; }));
        advance(200);
        if (ownerGoes) owner.reset();
        advance(400);
        EXPECT_EQ(node->x(), 100);
        EXPECT_EQ(done, ownerGoes ? 0 : 1);
    }
}

}  // namespace

namespace {

TEST_F(TweenRig, FramesAreWantedOnlyWhileATweenRuns) {
    auto& s = stage.scheduler();
    EXPECT_FALSE(s.framesWanted());
    auto t = stage.tweens().to(node, stage::Prop::X, 100, 0.5);
    EXPECT_TRUE(s.framesWanted());
    advance(100);
    t->pause();
    EXPECT_FALSE(s.framesWanted());
    const double x = node->x();
    advance(1000);
    EXPECT_EQ(node->x(), x);
    t->resume();
    EXPECT_TRUE(s.framesWanted());
    advance(500);
    EXPECT_EQ(node->x(), 100);
    EXPECT_FALSE(s.framesWanted());
}

}  // namespace

namespace {

// Frames that run, counted by a listener that never asks for one itself.
struct FrameCount {
    explicit FrameCount(stage::Scheduler& s)
        : connection(s.onFrame([this] { ++frames; }, [] { return false; })) {}
    int frames = 0;
    stage::ScopedConnection connection;
};

struct PixelStepCase {
    const char* what;
    stage::Prop prop;
    double scale;     // of the parent: device pixels per unit
    double distance;  // in the property's units, linear over one second (60 frames)
    int frames;       // frames that run
};

class PixelSteps : public TweenRig, public ::testing::WithParamInterface<PixelStepCase> {};

// A frame runs only when the value has moved by a device pixel since the last write, and for the
// end; between those frames none is asked for.
TEST_P(PixelSteps, FramesRunOnlyForChangesOfAWholeDevicePixel) {
    const auto& c = GetParam();
    auto parent = stage::Node::make("parent");
    parent->setScale(c.scale);
    stage.top().addChild(parent);
    auto bar = stage::Shape::make("bar");
    bar->add({stage::RectCmd{{0, 0, 10, 1}}, stage::Paint::filled(0xFF000000)});
    parent->addChild(bar);
    FrameCount count(stage.scheduler());
    int done = 0;
    const double begin = stage::readProp(*bar, c.prop);
    stage.tweens().tween(bar, c.prop, stage::Ease::Linear, begin, begin + c.distance, 1.0, [&] { ++done; });
    double last = begin;
    const double step = c.prop == stage::Prop::Alpha ? 1.0 / 255 : 1.0 / c.scale;
    for (int f = 0; f < 60; ++f) {
        stage.scheduler().advanceTo(stage::Scheduler::frameAt(static_cast<std::uint64_t>(f) + 1));
        const double v = stage::readProp(*bar, c.prop);
        const double ideal = begin + c.distance * (f + 1) / 60.0;
        EXPECT_LT(std::abs(v - ideal), step + 1e-9) << "frame " << f + 1;
        if (v != last && f < 59) {
            EXPECT_GE(std::abs(v - last), step - 1e-9) << "frame " << f + 1;
        }
        last = v;
    }
    EXPECT_DOUBLE_EQ(stage::readProp(*bar, c.prop), begin + c.distance);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(count.frames, c.frames) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, PixelSteps,
    ::testing::Values(
        // 61 pixels in 60 frames: every frame moves it more than a pixel.
        PixelStepCase{"just over a pixel a frame", stage::Prop::X, 1, 61, 60},
        // 59 pixels: a frame moves it less than a pixel, two frames more: every second one runs.
        PixelStepCase{"just under a pixel a frame", stage::Prop::X, 1, 59, 30},
        PixelStepCase{"a third of a pixel a frame", stage::Prop::X, 1, 20, 20},
        PixelStepCase{"half a pixel a frame on a screen scaled by 1.5", stage::Prop::Y, 1.5, 21, 30},
        // The slider's bar: 30 units high at 1.5 pixels a unit, three quarters of a pixel a frame.
        PixelStepCase{"a growing bar", stage::Prop::Height, 1.5, 30, 30},
        PixelStepCase{"a fade of half the opacity", stage::Prop::Alpha, 1, -0.5, 60},
        PixelStepCase{"a slow fade, 0.43 steps a frame", stage::Prop::Alpha, 1, -0.1, 20}));

TEST_F(TweenRig, NoFrameIsAskedForWhileATweenMovesLessThanAPixel) {
    auto& s = stage.scheduler();
    stage.top().addChild(node);
    stage.tweens().to(node, stage::Prop::X, 3, 1.0, stage::Ease::Linear);
    // 3 pixels in a second: the next write is a third of a second away, and the scheduler sleeps.
    EXPECT_FALSE(s.framesWanted());
    EXPECT_NEAR(s.nextWake(), 1000.0 * 20 / 60, 1e-9);
    advance(1000.0 * 20 / 60);
    EXPECT_EQ(node->x(), 1);
}

}  // namespace
