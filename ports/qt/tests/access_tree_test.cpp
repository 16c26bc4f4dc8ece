/*
 * Checks which nodes the access tree counts as showing and in what order the focus visits them, on
 * a small stage built without an app or window. Each test makes its own Screen, changes the stage
 * or the native view's edge, and then asks the tree, which reads that same stage. The expected
 * results follow from the positions set up in Screen.
 */
#include <gtest/gtest.h>

#include "ports/qt/access_tree.h"
#include "stage/shape.h"
#include "stage/stage.h"

namespace {

using stage::Node;
using stage::Role;

// A node with a role and a filled rectangle that takes touches.
Node::Ptr box(Node& parent, Role role, stage::Rect r, const std::string& name) {
    auto n = Node::make(name);
    n->setAccess({role, name, nullptr});
    n->setPos(r.x, r.y);
    auto s = stage::Shape::make();
    s->add({stage::RectCmd{{0, 0, r.width, r.height}, 0}, {0xFFFFFFFF, std::nullopt, 1}});
    n->addChild(s);
    parent.addChild(n);
    return n;
}

std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (auto* n : nodes) out.push_back(n->name());
    return out;
}

// A 320 x 480 screen: a bar of two buttons on top of a list that scrolls and is clipped below it.
struct Screen {
    stage::Stage stage{320, 480, nullptr};
    Node::Ptr list = Node::make("lijst");
    Node::Ptr bar = Node::make("balk");
    stage::Rect scrolledTo;
    std::optional<stage::Point> view;  // a native view covers everything right of this point
    // The lambda reads view through this at each call, so a test may set it after construction;
    // the Screen must stay where it was built.
    qtport::AccessTree tree{stage.top(), 320, 480, [this](stage::Point p) { return view && p.x > view->x; }};

    Screen() {
        stage.top().addChild(list);
        list->setAccess({Role::List, "Nieuws", [this](const stage::Rect& r) { scrolledTo = r; }});
        // Row i starts at 60 + 68 * i on the stage: rij0 touches the bar's lower edge and rij8, at
        // 604, is below the 480 high screen.
        list->setY(60);
        for (int i = 0; i < 10; ++i)
            box(*list, Role::ListItem, {0, i * 68.0, 320, 68}, "rij" + std::to_string(i));
        stage.top().addChild(bar);
        // The right button is added first, so an order that merely followed insertion would give
        // b2 before b1.
        box(*bar, Role::Button, {240, 10, 40, 40}, "b2");
        box(*bar, Role::Button, {180, 10, 40, 40}, "b1");
        auto back = stage::Shape::make();
        back->add({stage::RectCmd{{0, 0, 320, 60}, 0}, {0xFF0E4D7A, std::nullopt, 1}});
        // Index 0 puts the background behind the buttons, while the bar as a whole stays above the
        // list because it was added later.
        bar->addChildAt(back, 0);
    }
};

TEST(AccessTree, ShowsWhatATapReaches) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        const char* node;
        bool showing;
    };
    // The middle of a row decides. With the list at 30, rij0 spans 30 to 98 and its middle, 64, is
    // below the 60 high bar; at 0 its middle is 34, under the bar.
    const Case cases[] = {
        {"a row on the screen", [](Screen&) {}, "rij0", true},
        {"a row below the screen", [](Screen&) {}, "rij8", false},
        {"a row scrolled under the bar", [](Screen& r) { r.list->setY(-10); }, "rij0", false},
        {"a row partly under the bar, its middle below it", [](Screen& r) { r.list->setY(30); }, "rij0",
         true},
        {"a row with its middle under the bar", [](Screen& r) { r.list->setY(0); }, "rij0", false},
        {"a hidden list", [](Screen& r) { r.list->setVisible(false); }, "rij0", false},
        {"under a backdrop that takes touches",
         [](Screen& r) {
             box(r.stage.top(), Role::None, {0, 0, 320, 480}, "achter");
         },
         "rij1", false},
        {"under a native view",
         [](Screen& r) {
             // The rows are 320 wide, so their middle at x 160 falls right of 100, in the native
             // view.
             r.view = stage::Point{100, 0};
         },
         "rij1", false},
        {"a clip that cuts it away",
         [](Screen& r) {
             // The clip is as high as one row; rij2 runs from 136 to 204 within the list.
             r.list->setClip(stage::Rect{0, 0, 320, 68});
         },
         "rij2", false},
    };
    for (const auto& c : cases) {
        Screen rig;
        c.change(rig);
        Node* n = rig.list->child(c.node).get();
        EXPECT_EQ(rig.tree.showing(*n), c.showing) << c.what;
    }
}

TEST(AccessTree, FocusOrderReadsTheBarThenTheListAndKeepsRowsOutOfSight) {
    Screen rig;
    auto& tree = rig.tree;
    auto& list = rig.list;
    const auto order = names(tree.focusOrder());
    // rij7 to rij9 are expected although they reach past the screen: being scrolled out of sight
    // does not take a row out of the order.
    const std::vector<std::string> expected{"b1",   "b2",   "rij0", "rij1", "rij2", "rij3",
                                            "rij4", "rij5", "rij6", "rij7", "rij8", "rij9"};
    EXPECT_EQ(order, expected);
    // The bar has no access role of its own, so its buttons appear directly under the top.
    EXPECT_EQ(names(tree.children(rig.stage.top())), (std::vector<std::string>{"b1", "b2", "lijst"}));
    EXPECT_EQ(tree.scroller(*list->child("rij9")), list.get());
    // Under a dialog's backdrop the list is out of reach, rows and all.
    box(rig.stage.top(), Role::None, {0, 0, 320, 480}, "achter");
    EXPECT_TRUE(tree.focusOrder().empty());
}

}  // namespace
