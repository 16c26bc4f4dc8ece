#include <gtest/gtest.h>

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

// A small screen: a panel with two boxes and a caption, a cached row with a mark, and a hidden
// layer with a box of its own.
struct Scene {
    stage::Stage stage{200, 150, nullptr};
    stage::Node::Ptr panel = stage::Node::make("panel");
    stage::Shape::Ptr a = box("a", 20, 20, 0xFFCC0000);
    stage::Shape::Ptr b = box("b", 30, 10, 0xFF0000CC);
    stage::TextField::Ptr caption = stage::TextField::make("caption", nullptr);
    stage::Node::Ptr row = stage::Node::make("row");
    stage::Shape::Ptr mark = box("mark", 8, 8, 0xFF00AA00);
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

TEST(Damage, ManyScatteredChangesBecomeOneArea) {
    Scene s;
    testing_support::PartialWindow window(s.stage);
    for (int i = 0; i < 40; ++i) {
        auto dot = box("dot", 2, 2, 0xFF000000);
        dot->setPos(i * 5, i * 3);
        s.stage.top().addChild(dot);
    }
    const auto damage = window.redraw();
    ASSERT_EQ(damage.size(), 1U);
    EXPECT_EQ(window.differenceFromFull(), "");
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
