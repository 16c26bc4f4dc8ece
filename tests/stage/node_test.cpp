/*
 * Checks the geometry and tree rules of Node and the sizing and text rules of TextField, without
 * drawing anything. Node tests build tiny trees and compare bounds, scales and mapped points with
 * values worked out by hand. The TextField tests show where it departs from Node: setting its
 * width resizes the box and leaves the scale alone.
 */
#include <gtest/gtest.h>

#include "stage/shape.h"
#include "stage/stage.h"
#include "stage/text_field.h"

#include <cmath>

namespace {

stage::Shape::Ptr rect(double w, double h) {
    auto s = stage::Shape::make("r");
    s->add({stage::RectCmd{{0, 0, w, h}}, stage::Paint::filled(0xFF000000)});
    return s;
}

TEST(Node, WidthAndHeightSettersScaleAndBoundsFollowChildren) {
    auto n = stage::Node::make("n");
    auto r = rect(200, 50);
    r->setPos(10, 20);
    n->addChild(r);
    EXPECT_EQ(n->width(), 200);
    n->setWidth(100);
    // The child is 200 wide, so a width of 100 is reached by a scale of 100 / 200.
    EXPECT_EQ(n->scaleX(), 0.5);
    EXPECT_EQ(n->width(), 100);
    n->setHeight(0);
    EXPECT_EQ(n->height(), 0);
    n->setHeight(25);  // the unscaled size is remembered, so it grows back
    EXPECT_EQ(n->scaleY(), 0.5);
    // Local bounds are in the node's own units, so its scale of 0.5 leaves the child's corner at
    // 10, 20.
    const auto b = n->localBounds();
    EXPECT_EQ(b.x, 10);
    EXPECT_EQ(b.y, 20);
}

TEST(Node, ChildrenByNameAndPathAndBringToFront) {
    auto top = stage::Node::make("top");
    auto a = stage::Node::make("a");
    auto b = stage::Node::make("b");
    auto inner = stage::Node::make("inner");
    a->addChild(inner);
    top->addChild(a);
    top->addChild(b);
    EXPECT_EQ(top->find("a.inner"), inner);
    EXPECT_EQ(top->find("a.missing"), nullptr);
    top->bringToFront(*a);
    EXPECT_EQ(top->children().back(), a);
    b->addChild(inner);  // moving a node takes it from its old parent
    EXPECT_EQ(a->numChildren(), 0U);
    // The child refers to its parent by plain pointer, while the parent's list holds shared ones.
    EXPECT_EQ(inner->parent(), b.get());
}

TEST(Node, TransformsMapBetweenLocalAndGlobal) {
    auto top = stage::Node::make("top");
    auto n = stage::Node::make("n");
    top->addChild(n);
    top->setScale(2);
    n->setPos(10, 5);
    n->setRotation(90);
    // The order is rotation, position, then the parent's scale: (10, 0) turns to (0, 10), moves to
    // (10, 15) and doubles to (20, 30).
    const auto g = n->localToGlobal({10, 0});
    EXPECT_NEAR(g.x, 20, 1e-9);
    EXPECT_NEAR(g.y, 30, 1e-9);
    const auto back = n->globalToLocal(g);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(Node, TurnAboutTheVerticalAxisForeshortensAndProjects) {
    auto top = stage::Node::make("top");
    top->setPerspective({22, 160, 200, 320});
    auto page = stage::Node::make("page");
    top->addChild(page);
    page->setPos(60, 100);
    // Edge-on at 90 degrees the far edge lies on the axis, 200 units deep, drawn towards the centre.
    const double focal = 160 / std::tan(11 * 3.14159265358979 / 180);
    page->setRotationY(90);
    // The axis lies at x 60, 100 left of the centre at 160. The focal length is about 823, so the
    // edge is drawn at 823 / 1023 of that distance, near x 79.5.
    EXPECT_NEAR(page->localToGlobal({200, 0}).x, 160 + (60 - 160) * focal / (focal + 200), 1e-6);
    EXPECT_NEAR(page->localToGlobal({0, 50}).x, 60, 1e-9);  // the axis itself stays put
    page->setRotationY(0);
    EXPECT_NEAR(page->localToGlobal({200, 0}).x, 260, 1e-9);
    page->setRotationY(-40);  // the far edge comes nearer the viewer and spreads out from the centre
    const auto near = page->localToGlobal({200, 0});
    // Foreshortening alone would put the edge at about 213.2; coming nearer has to push it further
    // out than that.
    EXPECT_GT(near.x, 60 + 200 * std::cos(40 * 3.14159265 / 180));
    // The way back has to undo the projection as well as the turn.
    const auto back = page->globalToLocal(near);
    EXPECT_NEAR(back.x, 200, 1e-6);
}

TEST(TextField, AutoSizeFollowsTheTextAndWidthResizesTheBox) {
    auto t = stage::TextField::make("t", nullptr);
    t->setWidth(100);
    t->setText("kort");
    t->setAutoSize(stage::AutoSize::Left);
    const double small = t->width();
    t->setText("een veel langere tekst");
    EXPECT_GT(t->width(), small);
    EXPECT_EQ(t->scaleX(), 1);
    t->setAutoSize(stage::AutoSize::None);
    t->setWidth(50);
    EXPECT_EQ(t->width(), 50);
    EXPECT_EQ(t->scaleX(), 1);
}

TEST(TextField, TextIsNeverReadAsMarkup) {
    auto t = stage::TextField::make("t", nullptr);
    t->setText("<b>vet</b> &amp;");
    EXPECT_EQ(t->text(), "<b>vet</b> &amp;");
}

}  // namespace
