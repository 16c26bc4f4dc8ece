#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "stage/picture.h"
#include "stage/shape.h"
#include "stage/stage.h"
#include "stage/text_field.h"
#include "tests/support/redraw_check.h"

namespace {

stage::Shape::Ptr box(const std::string& name, double w, double h, stage::Color c) {
    auto s = stage::Shape::make(name);
    s->add({stage::RectCmd{{0, 0, w, h}}, stage::Paint::filled(c)});
    return s;
}

// A small screen: a panel with two boxes and a caption, a cached row with a mark, a clipped strip
// with a bar far longer than the strip, and a hidden layer with a box of its own.
struct Scene {
    stage::Stage stage{200, 150, nullptr};
    stage::Node::Ptr panel = stage::Node::make("panel");
    stage::Shape::Ptr a = box("a", 20, 20, 0xFFCC0000);
    stage::Shape::Ptr b = box("b", 30, 10, 0xFF0000CC);
    stage::TextField::Ptr caption = stage::TextField::make("caption", nullptr);
    stage::Node::Ptr row = stage::Node::make("row");
    stage::Shape::Ptr mark = box("mark", 8, 8, 0xFF00AA00);
    stage::Node::Ptr strip = stage::Node::make("strip");
    stage::Shape::Ptr bar = box("bar", 300, 10, 0xFF996600);
    stage::Node::Ptr hidden = stage::Node::make("hidden");
    stage::Shape::Ptr under = box("under", 40, 40, 0xFF888888);

    Scene() {
        panel->setPos(10, 10);
        stage.top().addChild(panel);
        a->setPos(5, 5);
        b->setPos(60, 5);
        caption->setPos(5, 40);
        caption->setWidth(120);
        caption->setText("Zandvoort");
        panel->addChild(a);
        panel->addChild(b);
        panel->addChild(caption);
        row->setPos(0, 100);
        row->addChild(box("back", 200, 30, 0xFFEEEEEE));
        mark->setPos(150, 10);
        row->addChild(mark);
        row->setCacheAsBitmap(true);
        stage.top().addChild(row);
        strip->setPos(100, 60);
        strip->setClip(stage::Rect{0, 0, 60, 20});
        bar->setPos(-100, 5);
        strip->addChild(bar);
        stage.top().addChild(strip);
        hidden->setVisible(false);
        hidden->addChild(under);
        stage.top().addChild(hidden);
    }
};

struct DamageCase {
    const char* what;
    std::function<void(Scene&)> change;
    stage::Rect within;  // the damage stays inside this area of the stage
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, RedrawingOnlyTheDamageShowsWhatAFullDrawingShows) {
    Scene s;
    testing_support::PartialWindow window(s.stage);
    GetParam().change(s);
    const auto damage = window.redraw();
    ASSERT_FALSE(damage.empty());
    EXPECT_EQ(window.changedOutsideDamage(), 0);
    EXPECT_EQ(window.differenceFromFull(), "");
    const stage::Rect& w = GetParam().within;
    for (const auto& r : damage) {
        EXPECT_GE(r.x, w.x);
        EXPECT_GE(r.y, w.y);
        EXPECT_LE(r.right(), w.right());
        EXPECT_LE(r.bottom(), w.bottom());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Damage,
    ::testing::Values(
        DamageCase{"MovedBox", [](Scene& s) { s.a->setX(30); }, {12, 12, 50, 26}},
        DamageCase{"ScaledBox", [](Scene& s) { s.b->setScale(0.5); }, {67, 12, 36, 16}},
        DamageCase{"FadedBox", [](Scene& s) { s.a->setAlpha(0.3); }, {12, 12, 26, 26}},
        DamageCase{"HiddenBox", [](Scene& s) { s.b->setVisible(false); }, {67, 12, 36, 16}},
        DamageCase{"ShorterText", [](Scene& s) { s.caption->setText("Zee"); }, {12, 47, 128, 26}},
        DamageCase{"PanelMovedThenItsBoxMoved",
                   [](Scene& s) {
                       s.panel->setY(40);
                       s.a->setX(80);
                   },
                   {0, 0, 200, 105}},
        DamageCase{"BoxRemoved", [](Scene& s) { s.panel->removeChild(*s.a); }, {12, 12, 26, 26}},
        DamageCase{"BoxAdded",
                   [](Scene& s) {
                       auto c = box("c", 10, 10, 0xFF000000);
                       c->setPos(100, 60);
                       s.stage.top().addChild(c);
                   },
                   {97, 57, 16, 16}},
        DamageCase{"BoxBroughtToFront",
                   [](Scene& s) {
                       s.b->setPos(10, 10);
                       s.panel->bringToFront(*s.a);
                   },
                   {12, 12, 90, 26}},
        // Only the strip shows of the bar, wherever it lies.
        DamageCase{"BarMovedInItsClip", [](Scene& s) { s.bar->setX(-90); }, {98, 58, 64, 24}},
        DamageCase{"MarkInTheCachedRow", [](Scene& s) { s.mark->setX(20); }, {17, 107, 145, 14}},
        DamageCase{"LayerShown", [](Scene& s) { s.hidden->setVisible(true); }, {0, 0, 44, 44}},
        DamageCase{"PictureChanged",
                   [](Scene& s) {
                       stage::Image img;
                       img.width = img.height = 4;
                       img.pixels = std::make_shared<std::vector<std::uint32_t>>(16, 0xFF336699u);
                       auto pic = stage::Picture::make(img, "p");
                       pic->setPos(170, 60);
                       s.stage.top().addChild(pic);
                   },
                   {167, 57, 10, 10}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Damage, NoneWhenNothingDrawnChanged) {
    Scene s;
    testing_support::PartialWindow window(s.stage);
    s.a->setX(s.a->x());  // the same value
    s.under->setX(99);    // below a hidden layer
    auto loose = box("loose", 10, 10, 0xFF000000);
    loose->setX(50);              // on no stage
    s.panel->setName("renamed");  // names are not drawn
    EXPECT_TRUE(window.redraw().empty());
    EXPECT_EQ(window.differenceFromFull(), "");
}

double pixelsIn(const std::vector<stage::Rect>& areas) {
    double px = 0;
    for (const auto& r : areas) px += r.area();
    return px;
}

bool inDamage(const std::vector<stage::Rect>& areas, stage::Point pixel) {
    return std::any_of(areas.begin(), areas.end(), [&](const stage::Rect& r) {
        return r.contains({pixel.x + 0.5, pixel.y + 0.5});
    });
}

struct ScatterCase {
    int dots;
    std::size_t areas;
};

class Scattered : public ::testing::TestWithParam<ScatterCase> {};

// Dots far apart stay apart up to the most areas a round gives, then the nearest join: never one
// box around them all.
TEST_P(Scattered, ChangesFarApartStayApartUpToTheMostAreas) {
    stage::Stage st(480, 540, nullptr);
    testing_support::PartialWindow window(st);
    for (int i = 0; i < GetParam().dots; ++i) {
        auto dot = box("dot", 10, 10, 0xFF000000);
        dot->setPos(20 + (i % 5) * 100, 20 + (i / 5) * 100 + (i % 5) * 16);  // staggered: no two in a row
        st.top().addChild(dot);
    }
    const auto damage = window.redraw();
    EXPECT_EQ(damage.size(), GetParam().areas);
    EXPECT_LT(pixelsIn(damage), 480 * 540 / 10);
    EXPECT_EQ(window.changedOutsideDamage(), 0);
    EXPECT_EQ(window.differenceFromFull(), "");
}

INSTANTIATE_TEST_SUITE_P(Dots, Scattered,
                         ::testing::Values(ScatterCase{1, 1}, ScatterCase{16, 16}, ScatterCase{17, 16},
                                           ScatterCase{25, 16}),
                         [](const auto& info) { return std::to_string(info.param.dots) + "Dots"; });

// Two areas are drawn as one when their bounding box adds fewer pixels than drawing an area costs.
TEST(Damage, NearAreasJoinAndFarOnesStayApart) {
    const double side = 28;  // a 24 x 24 box and its margin
    const double joinGap = stage::DamageLog::kAreaCostPx / side - 1;
    for (const double gap : {joinGap, joinGap + 2}) {
        stage::Stage st(400, 100, nullptr);
        testing_support::PartialWindow window(st);
        for (const double x : {10.0, 10 + side + gap}) {
            auto b = box("b", 24, 24, 0xFF000000);
            b->setPos(x, 10);
            st.top().addChild(b);
        }
        EXPECT_EQ(window.redraw().size(), gap < joinGap + 1 ? 1U : 2U) << "gap " << gap;
        EXPECT_EQ(window.differenceFromFull(), "");
    }
}

}  // namespace

namespace {

struct CoverCase {
    const char* what;
    // Puts something over the panel's box a (at 15,15 to 35,35 on the stage) and returns it.
    std::function<void(Scene&)> cover;
    bool hidden;  // whether a change of a under it is left out of the damage
};

class Cover : public ::testing::TestWithParam<CoverCase> {};

// What an opaque node covers wholly is not redrawn when it changes underneath; anything that
// lets a shine through, or leaves an edge of it, is. Either way the window shows a full drawing.
TEST_P(Cover, AChangeUnderAnOpaqueNodeIsNotRedrawn) {
    const auto& c = GetParam();
    Scene s;
    c.cover(s);
    testing_support::PartialWindow window(s.stage);
    s.a->setX(6);  // moves by one unit, inside the covered area
    const auto damage = window.redraw();
    EXPECT_EQ(damage.empty(), c.hidden) << c.what;
    EXPECT_EQ(window.changedOutsideDamage(), 0) << c.what;
    EXPECT_EQ(window.differenceFromFull(), "") << c.what;
}

stage::Shape::Ptr over(Scene& s, double x, double y, double w, double h, stage::Color colour = 0xFF202020) {
    auto c = box("over", w, h, colour);
    c->setPos(x, y);
    s.stage.top().addChild(c);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Covers, Cover,
    ::testing::Values(
        CoverCase{"Opaque", [](Scene& s) { over(s, 0, 0, 60, 60); }, true},
        // The damage reaches 2 pixels past a before and after the move (13..38 by 13..37): a cover
        // to 38 hides it, to 37 does not.
        CoverCase{"ExactlyOverTheDamage", [](Scene& s) { over(s, 13, 13, 25, 24); }, true},
        CoverCase{"OnePixelShort", [](Scene& s) { over(s, 13, 13, 24, 24); }, false},
        // A fractional edge is antialiased: only its whole pixels cover.
        CoverCase{"HalfAPixelShort", [](Scene& s) { over(s, 13.5, 13, 24.5, 24); }, false},
        CoverCase{"Translucent", [](Scene& s) { over(s, 0, 0, 60, 60, 0xCC202020); }, false},
        CoverCase{"FadedLayer", [](Scene& s) { over(s, 0, 0, 60, 60)->setAlpha(0.99); }, false},
        CoverCase{"RoundedCorners",
                  [](Scene& s) {
                      auto c = stage::Shape::make("round");
                      c->add({stage::RectCmd{{0, 0, 60, 60}, 8}, stage::Paint::filled(0xFF202020)});
                      s.stage.top().addChild(c);
                  },
                  false},
        CoverCase{"Turned", [](Scene& s) { over(s, 30, -10, 60, 60)->setRotation(45); }, false},
        CoverCase{"Hidden", [](Scene& s) { over(s, 0, 0, 60, 60)->setVisible(false); }, false},
        CoverCase{"ClippedAway",
                  [](Scene& s) {
                      auto holder = stage::Node::make("holder");
                      holder->setClip(stage::Rect{0, 0, 20, 60});
                      auto c = box("over", 60, 60, 0xFF202020);
                      holder->addChild(c);
                      s.stage.top().addChild(holder);
                  },
                  false},
        CoverCase{"Below", [](Scene& s) { s.stage.top().addChildAt(box("under", 60, 60, 0xFF202020), 0); },
                  false},
        CoverCase{"InsideACachedLayer",
                  [](Scene& s) {
                      auto layer = stage::Node::make("layer");
                      layer->addChild(box("over", 60, 60, 0xFF202020));
                      layer->setCacheAsBitmap(true);
                      s.stage.top().addChild(layer);
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.what); });

// A node moved in the tree this round may have lain over what covers it now: its old area is
// drawn again.
TEST(Cover, ANodeMovedFromOverTheCoverToUnderItIsRedrawnWhereItWas) {
    Scene s;
    auto cover = box("cover", 60, 60, 0xFF202020);
    s.stage.top().addChild(cover);
    auto top = box("top", 10, 10, 0xFFCC0000);
    top->setPos(20, 20);
    s.stage.top().addChild(top);  // over the cover
    testing_support::PartialWindow window(s.stage);
    s.stage.top().addChildAt(top, 0);  // now under it
    EXPECT_FALSE(window.redraw().empty());
    EXPECT_EQ(window.differenceFromFull(), "");
}

}  // namespace

namespace {

struct EdgeCase {
    const char* what;
    stage::Rect cover;  // over part of a 40 x 40 box at 20,20 on the stage
    stage::Point edge;  // a pixel the cover's antialiased edge only half covers
};

class CoverEdge : public ::testing::TestWithParam<EdgeCase> {};

// A cover over part of a change leaves out only its own whole pixels: a pixel along its edge, half
// painted, shows what changed under it and is redrawn.
TEST_P(CoverEdge, APartialCoverLeavesOutOnlyItsWholePixels) {
    const auto& c = GetParam();
    stage::Stage st(100, 100, nullptr);
    auto under = box("under", 40, 40, 0xFFCC0000);
    under->setPos(20, 20);
    st.top().addChild(under);
    auto cover = box("cover", c.cover.width, c.cover.height, 0xFF202020);
    cover->setPos(c.cover.x, c.cover.y);
    st.top().addChild(cover);
    testing_support::PartialWindow window(st);
    under->setVisible(false);
    const auto damage = window.redraw();
    EXPECT_TRUE(inDamage(damage, c.edge)) << c.what;
    EXPECT_FALSE(inDamage(damage, {40, 40})) << c.what << ": the cover's middle";
    EXPECT_EQ(window.changedOutsideDamage(), 0) << c.what;
    EXPECT_EQ(window.differenceFromFull(), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Edges, CoverEdge,
                         ::testing::Values(EdgeCase{"Left", {30.5, 0, 70, 100}, {30, 40}},
                                           EdgeCase{"Right", {0, 0, 49.5, 100}, {49, 40}},
                                           EdgeCase{"Top", {0, 30.5, 100, 70}, {40, 30}},
                                           EdgeCase{"Bottom", {0, 0, 100, 49.5}, {40, 49}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
