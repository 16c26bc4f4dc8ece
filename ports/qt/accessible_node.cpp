/*
 * Answers Qt's accessibility queries about the display tree at three levels: the application lists
 * its visible windows, the window lists canvas nodes followed by native views, and a node lists
 * its child nodes. At each level child, childCount and indexOfChild rebuild the same list, so they
 * must agree on its order, and an index holds only until the screen changes. Nodes are held weakly
 * and locked for the length of a call; a node that is gone gives a null, empty or invisible
 * answer. Interfaces for nodes come from Accessibility::interfaceFor, and presses and focus
 * requests go back to that same object.
 */
#include "ports/qt/accessible_node.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "ports/qt/accessibility.h"
#include "ports/qt/page_reader.h"

namespace qtport {

namespace {

QAccessible::Role qtRole(stage::Role r) {
    switch (r) {
        case stage::Role::Button:
            return QAccessible::Button;
        case stage::Role::ListItem:
            return QAccessible::ListItem;
        case stage::Role::Heading:
            return QAccessible::Heading;
        case stage::Role::Link:
        case stage::Role::Slide:  // a picture that opens its article
            return QAccessible::Link;
        case stage::Role::Dialog:
            return QAccessible::Dialog;
        case stage::Role::List:
            return QAccessible::List;
        case stage::Role::Text:
            return QAccessible::StaticText;
        case stage::Role::CheckBox:
            return QAccessible::CheckBox;
        case stage::Role::Alert:
            return QAccessible::Notification;  // what readers speak as it shows, as for an ARIA alert
        case stage::Role::Image:
            return QAccessible::Graphic;
        case stage::Role::None:
            break;
    }
    // None ends here, as would a value outside the enum. Without a default case, a compiler's
    // switch warning can point out a newly added role that has no mapping.
    return QAccessible::Grouping;
}

// Walks the list backwards because later nodes are taken to lie above earlier ones, so the first
// hit is the one on top. The point is in screen pixels, and only the visible part of a node
// counts: an empty rectangle contains no point, so a node that is fully clipped is passed over.
QAccessibleInterface* topmostAt(Accessibility& owner, const std::vector<stage::Node*>& nodes, QPoint p) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (toScreen(owner.window(), owner.tree().visibleRect(**it)).contains(p))
            return owner.interfaceFor(*it);
    }
    return nullptr;
}

}  // namespace

// The corner is cut to whole pixels before mapping, while the size is rounded to the nearest: x
// 10.7 becomes 10 and width 99.6 becomes 100.
QRect toScreen(const QWidget& window, const stage::Rect& r) {
    const QPoint topLeft = window.mapToGlobal(QPoint(static_cast<int>(r.x), static_cast<int>(r.y)));
    return {topLeft, QSize(static_cast<int>(r.width + 0.5), static_cast<int>(r.height + 0.5))};
}

// ---- node ----

AccessibleNode::AccessibleNode(Accessibility& owner, std::weak_ptr<stage::Node> node)
    : owner_(owner), node_(std::move(node)) {}

// The lock ends with this call, so the raw pointer keeps nothing alive: use it at once or compare
// it, but don't store it. Null once the node is gone.
stage::Node* AccessibleNode::node() const {
    return node_.lock().get();
}

// A living node is not enough: one that the tree no longer exposes makes its interface invalid,
// though the interface itself is kept and can become valid again.
bool AccessibleNode::isValid() const {
    const auto n = node_.lock();
    return n && owner_.tree().exposed(*n);
}

QWindow* AccessibleNode::window() const {
    return owner_.window().windowHandle();
}

QAccessibleInterface* AccessibleNode::parent() const {
    const auto n = node_.lock();
    if (!n) return nullptr;
    // A node without a parent in the tree hangs directly under the window, which closes the chain
    // upwards to Qt's own objects.
    if (stage::Node* p = owner_.tree().parentOf(*n)) return owner_.interfaceFor(p);
    return QAccessible::queryAccessibleInterface(&owner_.window());
}

QAccessibleInterface* AccessibleNode::child(int index) const {
    const auto n = node_.lock();
    if (!n || index < 0) return nullptr;
    const auto kids = owner_.tree().children(*n);
    return index < static_cast<int>(kids.size()) ? owner_.interfaceFor(kids[static_cast<std::size_t>(index)])
                                                 : nullptr;
}

int AccessibleNode::childCount() const {
    const auto n = node_.lock();
    return n ? static_cast<int>(owner_.tree().children(*n).size()) : 0;
}

int AccessibleNode::indexOfChild(const QAccessibleInterface* child) const {
    const auto* c = dynamic_cast<const AccessibleNode*>(child);
    const auto n = node_.lock();
    if (!c || !n) return -1;
    const auto kids = owner_.tree().children(*n);
    // Compares nodes, not interfaces, so the search creates no interface for the siblings.
    const auto it = std::find(kids.begin(), kids.end(), c->node());
    return it == kids.end() ? -1 : static_cast<int>(it - kids.begin());
}

// Looks at direct children only; a caller that wants the deepest hit asks the result again.
QAccessibleInterface* AccessibleNode::childAt(int x, int y) const {
    const auto n = node_.lock();
    return n ? topmostAt(owner_, owner_.tree().children(*n), QPoint(x, y)) : nullptr;
}

QString AccessibleNode::text(QAccessible::Text t) const {
    const auto n = node_.lock();
    if (!n) return {};
    if (t == QAccessible::Name) return QString::fromStdString(stage::accessibleName(*n));
    if (t == QAccessible::Description) return QString::fromStdString(n->access().description);
    return {};
}

QRect AccessibleNode::rect() const {
    const auto n = node_.lock();
    if (!n) return {};
    const AccessTree tree = owner_.tree();
    stage::Rect r = tree.visibleRect(*n);
    // A node with no visible part, such as one scrolled away, still reports where it lies by its
    // full bounds; state() marks it as offscreen separately.
    if (r.empty()) r = tree.bounds(*n);
    return toScreen(owner_.window(), r);
}

QAccessible::Role AccessibleNode::role() const {
    const auto n = node_.lock();
    return n ? qtRole(AccessTree::roleOf(*n)) : QAccessible::NoRole;
}

QAccessible::State AccessibleNode::state() const {
    QAccessible::State s;
    const auto n = node_.lock();
    const AccessTree tree = owner_.tree();
    if (!n || !tree.exposed(*n)) {
        s.invisible = true;
        return s;
    }
    s.offscreen = !tree.showing(*n);
    const stage::Role r = AccessTree::roleOf(*n);
    s.focusable = tree.focusable(*n);
    // The node keeps its place as focused node while the window is in the background, but it is
    // reported as focused only when the window has the keyboard too.
    s.focused = owner_.focusedNode() == n.get() && owner_.window().hasFocus();
    s.modal = r == stage::Role::Dialog;
    if (r == stage::Role::CheckBox) {
        s.checkable = true;
        s.checked = stage::checked(*n);
    }
    return s;
}

void* AccessibleNode::interface_cast(QAccessible::InterfaceType t) {
    // The cast must come before the conversion to void*: with two base classes the action part
    // lies at another address than the object's start, and the caller casts the pointer straight
    // back to the action interface.
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

// What cannot be reached (off the screen, slid away) has nothing to press: a press would do nothing.
QStringList AccessibleNode::actionNames() const {
    const auto n = node_.lock();
    if (!n || !owner_.tree().focusable(*n)) return {};
    if (n->access().role == stage::Role::CheckBox) return {toggleAction(), pressAction(), setFocusAction()};
    return {pressAction(), setFocusAction()};
}

void AccessibleNode::doAction(const QString& action) {
    const auto n = node_.lock();
    if (!n || !stage::actionable(n->access().role)) return;
    // Press and toggle are the same tap. The checked state is not set here; state() reads it from
    // the node afterwards.
    if (action == pressAction() || action == toggleAction()) owner_.activate(*n);
    if (action == setFocusAction()) owner_.focus(*n);
}

// None: a reader would say them after every button, and the keys are the same for all.
QStringList AccessibleNode::keyBindingsForAction(const QString&) const {
    return {};
}

// ---- window ----

AccessibleWindow::AccessibleWindow(QWidget* w, Accessibility& owner)
    : QAccessibleWidget(w, QAccessible::Window), owner_(owner) {}

// Native views that are not shown (a web view detached for now) are not part of the screen.
std::vector<QAccessibleInterface*> AccessibleWindow::views() const {
    std::vector<QAccessibleInterface*> out;
    // The calls name the base class on purpose: the overrides of childCount and child call views()
    // themselves, so unqualified calls would recurse without end.
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
        QAccessibleInterface* c = QAccessibleWidget::child(i);
        if (!c || c->state().invisible) continue;
        // A page's text stands before the page, as what a reader reads of it.
        if (PageReader* reader = PageReader::of(qobject_cast<QWidget*>(c->object()));
            reader && reader->isVisible())
            out.push_back(QAccessible::queryAccessibleInterface(reader));
        out.push_back(c);
    }
    return out;
}

std::vector<stage::Node*> AccessibleWindow::nodes() const {
    const AccessTree tree = owner_.tree();
    return tree.children(*tree.top());
}

QAccessibleInterface* AccessibleWindow::child(int index) const {
    const auto n = nodes();
    if (index < 0) return nullptr;
    if (index < static_cast<int>(n.size())) return owner_.interfaceFor(n[static_cast<std::size_t>(index)]);
    const auto v = views();
    // Views are numbered after the nodes: with 3 nodes and 2 views, index 3 is the first view, 4
    // the second, and 5 gives null. A page with a visible reader takes two of these places.
    const auto i = static_cast<std::size_t>(index) - n.size();
    return i < v.size() ? v[i] : nullptr;
}

int AccessibleWindow::childCount() const {
    return static_cast<int>(nodes().size() + views().size());
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface* child) const {
    const auto n = nodes();
    // A node is looked for among the nodes only; other interfaces are compared by pointer with the
    // views and shifted by the node count, the reverse of child().
    if (const auto* c = dynamic_cast<const AccessibleNode*>(child)) {
        const auto it = std::find(n.begin(), n.end(), c->node());
        return it == n.end() ? -1 : static_cast<int>(it - n.begin());
    }
    const auto v = views();
    const auto it = std::find(v.begin(), v.end(), child);
    return it == v.end() ? -1 : static_cast<int>(n.size() + static_cast<std::size_t>(it - v.begin()));
}

QAccessibleInterface* AccessibleWindow::childAt(int x, int y) const {
    // Native views lie above the canvas, so they are asked first; otherwise a node covered by a
    // view would take the hit.
    if (auto* native = QAccessibleWidget::childAt(x, y)) return native;
    return topmostAt(owner_, nodes(), QPoint(x, y));
}

// ---- application ----

std::vector<QAccessibleInterface*> AccessibleApplication::shown() const {
    std::vector<QAccessibleInterface*> out;
    // Qualified for the same reason as in AccessibleWindow::views(): the overrides below are built
    // on this list. Indexes therefore count only visible windows: if the first of three is hidden,
    // the second has index 0.
    for (int i = 0; i < QAccessibleApplication::childCount(); ++i) {
        QAccessibleInterface* c = QAccessibleApplication::child(i);
        if (c && c->window() && c->window()->isVisible()) out.push_back(c);
    }
    return out;
}

int AccessibleApplication::childCount() const {
    return static_cast<int>(shown().size());
}

QAccessibleInterface* AccessibleApplication::child(int index) const {
    const auto s = shown();
    return index >= 0 && index < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(index)] : nullptr;
}

int AccessibleApplication::indexOfChild(const QAccessibleInterface* child) const {
    const auto s = shown();
    const auto it = std::find(s.begin(), s.end(), child);
    return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

}  // namespace qtport
