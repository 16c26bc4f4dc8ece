/*
 * Keeps a display tree and the bookkeeping that redraw and bounds caching rely on. A setter of
 * something drawn first calls aboutToChange(), which notes the node in the damage log while its
 * old state stands, then writes the field, then calls contentChanged() or placementChanged() to
 * raise revisions up the parent chain. localBounds() trusts its stored rectangle while the
 * revision stands still, so a change that skips the last step leaves stale bounds. Matrices are
 * composed from the node outwards to the root.
 */
#include "stage/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage/damage.h"

namespace stage {

Node::Ptr Node::make(std::string name) {
    return std::make_shared<Node>(std::move(name));
}

Node::Node(std::string name) : name_(std::move(name)) {}

// Others may still hold a child's shared pointer, so its raw parent_ must not outlive this node.
Node::~Node() {
    for (auto& c : children_) c->parent_ = nullptr;
}

// An equal value returns early, so writing the same position again causes no redraw and leaves the
// ancestors' stored bounds valid.
#define ZDV_SETTER(fn, field)   \
    void Node::fn(double v) {   \
        if (field == v) return; \
        aboutToChange();        \
        field = v;              \
        placementChanged();     \
    }
ZDV_SETTER(setX, x_)
ZDV_SETTER(setY, y_)
ZDV_SETTER(setScaleX, scaleX_)
ZDV_SETTER(setScaleY, scaleY_)
ZDV_SETTER(setRotation, rotation_)
ZDV_SETTER(setRotationY, rotationY_)
ZDV_SETTER(setAlpha, alpha_)
#undef ZDV_SETTER

void Node::setPos(double x, double y) {
    setX(x);
    setY(y);
}

void Node::setScale(double v) {
    setScaleX(v);
    setScaleY(v);
}

void Node::setVisible(bool v) {
    if (visible_ == v) return;
    // Own visibility is left out of the check: when a hidden node is about to show, visible_ is
    // still false and the log would not be found.
    aboutToChange(false);
    visible_ = v;
    placementChanged();
}

void Node::setCacheAsBitmap(bool v) {
    aboutToChange();
    cacheAsBitmap_ = v;
    contentChanged();
}

void Node::setClip(std::optional<Rect> r) {
    // The clip replaces the measured bounds in localBounds(), so the ancestors have to measure
    // again as well.
    aboutToChange();
    clip_ = r;
    contentChanged();
}

void Node::setPerspective(Perspective p) {
    aboutToChange();
    perspective_ = p;
    contentChanged();
}

double Node::width() const {
    return boundsInParent().width;
}
double Node::height() const {
    return boundsInParent().height;
}

void Node::setWidth(double w) {
    const Rect b = localBounds();
    // The scale comes from the unscaled local width: content 50 wide and w = 100 give scaleX 2. A
    // node without width keeps its scale, which also avoids dividing by zero.
    if (b.width > 0) setScaleX(w / b.width);
}

void Node::setHeight(double h) {
    const Rect b = localBounds();
    if (b.height > 0) setScaleY(h / b.height);
}

Node& Node::addChild(Ptr child) {
    return addChildAt(std::move(child), children_.size());
}

Node& Node::addChildAt(Ptr child, std::size_t index) {
    // The child must not be null or contain this node, since walks up parent_ end only at a null
    // parent. The reference is taken now because the pointer is moved into the list below.
    Node& ref = *child;
    if (child->parent_) child->parent_->removeChild(*child);
    child->parent_ = this;
    // Clamped only after the removal, which may have shortened this same list: with three
    // children, moving the first to index 3 leaves two, so it goes in at 2, the end.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    // Comes after linking, unlike in the setters, because damageLog() climbs parent_ to reach the
    // log. Any old place was noted by removeChild().
    ref.aboutToChange();  // where it shows from now on
    contentChanged();
    return ref;
}

void Node::removeChild(const Node& child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const Ptr& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    Ptr keep = *it;  // the caller may hold the only other reference
    // Must come before parent_ is cleared, or the walk to the log would stop at the child itself.
    keep->aboutToChange();
    keep->parent_ = nullptr;
    children_.erase(it);
    contentChanged();
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(*this);
}

void Node::removeAllChildren() {
    for (auto& c : children_) {
        c->aboutToChange();
        c->parent_ = nullptr;
    }
    children_.clear();
    contentChanged();
}

void Node::bringToFront(const Node& child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const Ptr& c) { return c.get() == &child; });
    // A node that is not a direct child, or is already on top, causes no redraw.
    if (it == children_.end() || it + 1 == children_.end()) return;
    Ptr keep = *it;
    keep->aboutToChange();
    children_.erase(it);
    children_.push_back(std::move(keep));
    contentChanged();
}

// Climbs from the other node, so the cost depends on its depth and not on the size of this
// subtree. A node contains itself.
bool Node::contains(const Node& other) const {
    for (const Node* n = &other; n; n = n->parent_) {
        if (n == this) return true;
    }
    return false;
}

Node::Ptr Node::child(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

// Resolves one name per call: "lader.balk" looks up "lader" here, then "balk" in it. Only the
// first child of a name is searched; a later namesake is not tried when the rest of the path
// fails.
Node::Ptr Node::find(std::string_view path) const {
    const auto dot = path.find('.');
    Ptr first = child(path.substr(0, dot));
    if (!first || dot == std::string_view::npos) return first;
    return first->find(path.substr(dot + 1));
}

Matrix3 Node::localMatrix() const {
    if (rotation_ == 0) {  // most nodes: no need for sines and products
        Matrix3 m;
        m.m11 = scaleX_;
        m.m22 = scaleY_;
        m.m31 = x_;
        m.m32 = y_;
        return m;
    }
    // Scale comes first, so it acts along the node's own axes. With scaleX 2, rotation 90 and
    // position (10, 0), local (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    return Matrix3::scale(scaleX_, scaleY_).then(Matrix3::rotate(rotation_)).then(Matrix3::translate(x_, y_));
}

// Local -> viewer's space for a node turned about its vertical axis: the plane is turned in 3D and
// projected with the viewer's perspective.
Matrix3 Node::turnedMatrix(const Node& viewer) const {
    Matrix3 parentToViewer;
    for (const Node* n = parent_; n && n != &viewer; n = n->parent_)
        parentToViewer = parentToViewer.then(n->localMatrix());
    const Perspective p = viewer.perspective_.value_or(Perspective{});
    // Half the width over the tangent of half the angle; 360 both halves the angle and converts
    // degrees. The defaults, 320 and 55, give about 307.
    const double focal = (p.width / 2) / std::tan(p.fieldOfView * std::numbers::pi / 360.0);
    // The root of the determinant is the mean scale of the ancestors, so depth grows with the
    // picture: a scale of 2 on both axes gives 4, hence 2.
    const double zScale = std::sqrt(
        std::abs(parentToViewer.m11 * parentToViewer.m22 - parentToViewer.m12 * parentToViewer.m21));
    const double a = rotationY_ * std::numbers::pi / 180.0;

    // Local (u, v) -> parent plane after scale, turn about Y, rotation and translation.
    // In the parent: X = x + cos(r)*(cosA*sx*u) - sin(r)*(sy*v), Y = y + sin(r)*(cosA*sx*u) + cos(r)*(sy*v),
    // depth Z = sinA*sx*u. Then into the viewer's space and projected.
    const Matrix3 flat = Matrix3::scale(scaleX_ * std::cos(a), scaleY_)
                             .then(Matrix3::rotate(rotation_))
                             .then(Matrix3::translate(x_, y_))
                             .then(parentToViewer);
    const double dz = std::sin(a) * scaleX_ * zScale;  // depth per local u
    // Projection: X' = c + (X - c) * f / (f + Z). Written as a homography with w = 1 + Z / f.
    Matrix3 h;
    // Dividing by w = 1 + k * u must shrink distances from the centre, not from the origin, hence
    // the centre times k in the first row. At w = 2 a point lies half as far from the centre.
    const double k = dz / focal;
    h.m11 = flat.m11 + p.centerX * k;
    h.m12 = flat.m12 + p.centerY * k;
    h.m13 = k;
    h.m21 = flat.m21;
    h.m22 = flat.m22;
    h.m23 = 0;
    h.m31 = flat.m31;
    h.m32 = flat.m32;
    h.m33 = 1;
    return h;
}

Matrix3 Node::matrixToRoot() const {
    // The viewer is the nearest ancestor with a perspective, or else the topmost one, which then
    // uses the default. Without a parent the turn is ignored.
    if (rotationY_ != 0) {
        const Node* viewer = parent_;
        while (viewer && !viewer->perspective_ && viewer->parent_) viewer = viewer->parent_;
        // turnedMatrix() stops short of the viewer, whose own matrix goes on from there, so no
        // level is applied twice.
        if (viewer) return turnedMatrix(*viewer).then(viewer->matrixToRoot());
    }
    Matrix3 m = localMatrix();
    return parent_ ? m.then(parent_->matrixToRoot()) : m;
}

Point Node::globalToLocal(Point p) const {
    const auto inv = matrixToRoot().inverted();
    // A node scaled to 0 has no inverse; the result is then a default Point.
    return inv ? inv->map(p) : Point{};
}

// Every change below a node bumps its revision, so its bounds hold until the revision moves.
Rect Node::localBounds() const {
    if (clip_) return *clip_;
    // The stored revision starts at all ones and revision_ at 0, so the first call measures.
    // Moving this node raises only its ancestors' revisions and keeps this rectangle.
    if (boundsRevision_ == revision_) return bounds_;
    Rect r = contentBounds();
    for (const auto& c : children_) r = r.united(c->boundsInParent());
    bounds_ = r;
    boundsRevision_ = revision_;
    return r;
}

Rect Node::boundsInParent() const {
    const Rect b = localBounds();
    // An empty node counts as a point at its position. With only one side zero, the bounds are
    // still mapped.
    if (b.width <= 0 && b.height <= 0) return {x_, y_, 0, 0};
    return localMatrix().mapBounds(b);
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

void Node::bumpAncestors() {
    for (Node* n = this; n; n = n->parent_) ++n->revision_;
}

DamageLog* Node::damageLog(bool ownVisibility) const {
    if (ownVisibility && !visible_) return nullptr;
    const Node* n = this;
    for (; n->parent_; n = n->parent_) {
        if (!n->parent_->visible_) return nullptr;
    }
    // Only the top node's log counts; one set lower down is not consulted.
    return n->damageLog_;
}

void Node::aboutToChange(bool ownVisibility) const {
    if (DamageLog* log = damageLog(ownVisibility)) log->note(*this);
}

void Node::contentChanged() {
    // Starts at this node, whose own stored bounds may be out of date, whereas placementChanged()
    // starts at the parent.
    bumpAncestors();
}

void Node::placementChanged() {
    // A cached bitmap of this node stays valid when only its placement changes.
    if (parent_) parent_->bumpAncestors();
}

}  // namespace stage
