/*
 * Checks which node a touch lands on and who hears of it, on a small tree of a button over a panel
 * under a scaled root. hitTest turns a point on the stage into a target, normally the container
 * holding the shape that was hit. stage.touch() then sends a press from that target up through its
 * parents, while a release is also told to those listening anywhere. The last test covers
 * connecting handlers by node name, where debug and release builds behave differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/shape.h"
#include "stage/stage.h"

namespace {

stage::Shape::Ptr box(const std::string& name, double x, double y, double w, double h) {
    auto s = stage::Shape::make(name);
    s->add({stage::RectCmd{{0, 0, w, h}}, stage::Paint::filled(0xFF000000)});
    s->setPos(x, y);
    return s;
}

// A root scaled by 1.5 like a 480-pixel-wide phone, with a button (container + shape) over a panel.
struct TouchRig : ::testing::Test {
    stage::Stage stage{480, 800, nullptr};
    stage::Node::Ptr root = stage::Node::make("root");
    stage::Node::Ptr panel = stage::Node::make("panel");
    stage::Node::Ptr button = stage::Node::make("knop");
    TouchRig() {
        stage.top().addChild(root);
        // 320 units across times 1.5 fills the 480 pixels of the stage.
        root->setScale(1.5);
        panel->addChild(box("vlak", 0, 0, 320, 400));
        root->addChild(panel);
        button->addChild(box("vorm", 0, 0, 40, 40));
        button->setPos(100, 100);
        // Added after the panel, so it lies above it and is hit first where the two overlap.
        root->addChild(button);
    }
    // Takes root units and multiplies by the root's scale, as hitTest wants stage coordinates: 110
    // becomes 165.
    stage::Node* at(double ux, double uy) { return stage::hitTest(stage.top(), {ux * 1.5, uy * 1.5}); }
};

TEST_F(TouchRig, HitGoesToTheContainerOfTheShapeUnderTheFinger) {
    EXPECT_EQ(at(110, 110), button.get());
    // The button spans 100 to 140 both ways, so 99 just misses it and the panel beneath is hit.
    EXPECT_EQ(at(99, 110), panel.get());
    EXPECT_EQ(at(150, 139.9), panel.get());
    // The panel's shape ends at 400, and root has nothing drawn of its own to be hit.
    EXPECT_EQ(at(10, 450), nullptr);  // below everything
}

TEST_F(TouchRig, InvisibleAndTouchlessNodesLetTouchesThrough) {
    button->setVisible(false);
    EXPECT_EQ(at(110, 110), panel.get());
    button->setVisible(true);
    // A node that takes no touches does not block them either: the panel below becomes the target,
    // just as when the button is hidden.
    button->setMouseEnabled(false);
    EXPECT_EQ(at(110, 110), panel.get());
}

TEST_F(TouchRig, MouseChildrenOffMakesTheContainerTheTarget) {
    auto inner = stage::Node::make("binnen");
    inner->addChild(box("vorm", 0, 0, 10, 10));
    button->addChild(inner);
    // Both shapes lie under this point; inner was added last, so it is on top and wins over the
    // button's own shape.
    EXPECT_EQ(at(105, 105), inner.get());
    button->setMouseChildren(false);
    EXPECT_EQ(at(105, 105), button.get());
    // The button still has its children off, but root stands above it: the outermost node with the
    // setting becomes the target.
    root->setMouseChildren(false);
    EXPECT_EQ(at(105, 105), root.get());
}

TEST_F(TouchRig, PressBubblesFromTargetToTopAndReleaseIsHeardAnywhere) {
    std::vector<std::string> heard;
    (void)button->pressed().connect(
        [&](const stage::TouchEvent& e) { heard.push_back("knop:" + e.target->name()); });
    (void)root->pressed().connect(
        [&](const stage::TouchEvent& e) { heard.push_back("root:" + e.target->name()); });
    (void)button->released().connect([&](const stage::TouchEvent&) { heard.push_back("knop-los"); });
    (void)stage.touch().releasedAnywhere().connect([&](const stage::TouchEvent&) { heard.push_back("los"); });
    stage.touch().press({110 * 1.5, 110 * 1.5});
    EXPECT_TRUE(stage.touch().down());
    stage.touch().move({300, 600});
    // The finger is kept in stage coordinates, 300 / 1.5 = 200 in root's units.
    EXPECT_EQ(root->globalToLocal(stage.touch().finger()).x, 200);
    stage.touch().release({300, 600});  // released away from the button
    // Root hears the press after the button, with the button still as its target. "knop-los" is
    // missing because the release fell elsewhere, which is why a listener that must see the finger
    // go up needs releasedAnywhere.
    EXPECT_EQ(heard, (std::vector<std::string>{"knop:knop", "root:knop", "los"}));
}

TEST_F(TouchRig, ListenerThatRemovesItsNodeDoesNotBreakTheBubble) {
    int rootHeard = 0;
    (void)button->pressed().connect([&](const stage::TouchEvent&) { button->removeFromParent(); });
    (void)root->pressed().connect([&](const stage::TouchEvent&) { ++rootHeard; });
    // By the time root's turn comes the button has no parent any more, so the way up must not
    // depend on links read after a listener has run. The rig's own pointer keeps the button alive.
    stage.touch().press({110 * 1.5, 110 * 1.5});
    EXPECT_EQ(rootHeard, 1);
}

}  // namespace

namespace {

// A press handler on a name the artwork lacks: debug builds stop at once, naming the path; a
// release build says so on stderr and the button stays dead. A name that is there connects.
TEST_F(TouchRig, AButtonNameTheArtworkLacksIsNeverSilent) {
    int presses = 0;
    auto found = stage::onRelease(*root, "knop", [&] { ++presses; });
    EXPECT_TRUE(found.connected());
#ifndef NDEBUG
    // The inner catch looks at the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                // "knop" exists and "weg" below it does not; the message must give the whole path
                // and the node the search began at.
                auto c = stage::onRelease(*root, "knop.weg", [&] { ++presses; });
            } catch (const std::logic_error& e) {
                EXPECT_NE(std::string(e.what()).find("\"knop.weg\" under \"root\""), std::string::npos)
                    << e.what();
                throw;
            }
        },
        std::logic_error);
    EXPECT_THROW(auto c = stage::onPress(*root, "weg", [] {}), std::logic_error);
#else
    // Capturing starts before both calls and ends when the text is fetched, so the two messages
    // are looked for in one string.
    testing::internal::CaptureStderr();
    auto lost = stage::onRelease(*root, "knop.weg", [&] { ++presses; });
    auto lostPress = stage::onPress(*root, "weg", [] {});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(lost.connected());
    EXPECT_FALSE(lostPress.connected());
    EXPECT_NE(said.find("no node \"knop.weg\" under \"root\""), std::string::npos) << said;
    EXPECT_NE(said.find("no node \"weg\" under \"root\""), std::string::npos) << said;
#endif
    // A full press and release on the button counts once: the good connection works, and the
    // failed one has left no handler on "knop", the part of its path that does exist.
    stage.touch().press({110 * 1.5, 110 * 1.5});
    stage.touch().release({110 * 1.5, 110 * 1.5});
    EXPECT_EQ(presses, 1);
}

}  // namespace
