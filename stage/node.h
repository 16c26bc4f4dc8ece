#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/access.h"
#include "stage/geometry.h"
#include "stage/signal.h"

namespace stage {

class Node;
class DamageLog;

struct TouchEvent {
    Node* target = nullptr;         // deepest node that takes touches under the finger
    Node* currentTarget = nullptr;  // node whose listener runs now (the event bubbles up)
    Point stagePos;                 // finger position in stage pixels
};

// Perspective used to draw descendants turned about the vertical axis.
struct Perspective {
    double fieldOfView = 55;  // degrees
    double centerX = 0;
    double centerY = 0;
    double width = 320;  // the focal length follows from this width and the field of view
};

// A node of the retained display tree: a container with a transform, and for subclasses, content.
class Node : public std::enable_shared_from_this<Node> {
  public:
    using Ptr = std::shared_ptr<Node>;

    static Ptr make(std::string name = {});
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Transform and appearance.
    [[nodiscard]] double x() const { return x_; }
    [[nodiscard]] double y() const { return y_; }
    [[nodiscard]] double scaleX() const { return scaleX_; }
    [[nodiscard]] double scaleY() const { return scaleY_; }
    [[nodiscard]] double rotation() const { return rotation_; }
    [[nodiscard]] double rotationY() const { return rotationY_; }
    [[nodiscard]] double alpha() const { return alpha_; }
    [[nodiscard]] bool visible() const { return visible_; }
    void setX(double v);
    void setY(double v);
    void setPos(double x, double y);
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v);
    void setRotation(double degrees);
    void setRotationY(double degrees);
    void setAlpha(double v);
    void setVisible(bool v);

    // Width and height in the parent's space; setting them scales the node (text fields resize instead).
    [[nodiscard]] virtual double width() const;
    [[nodiscard]] virtual double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // Touch.
    [[nodiscard]] bool mouseEnabled() const { return mouseEnabled_; }
    [[nodiscard]] bool mouseChildren() const { return mouseChildren_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }
    // Shapes and pictures never take touches themselves; a hit on them goes to their container.
    [[nodiscard]] virtual bool interactive() const { return true; }
    Signal<const TouchEvent&>& pressed() { return pressed_; }
    Signal<const TouchEvent&>& released() { return released_; }

    [[nodiscard]] bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool v);

    // A clip in local coordinates: nothing of the subtree outside it is drawn or touched.
    [[nodiscard]] const std::optional<Rect>& clip() const { return clip_; }
    void setClip(std::optional<Rect> r);

    [[nodiscard]] const std::optional<Perspective>& perspective() const { return perspective_; }
    void setPerspective(Perspective p);

    // Children, drawn in order (last on top).
    Node& addChild(Ptr child);
    Node& addChildAt(Ptr child, std::size_t index);
    void removeChild(const Node& child);
    void removeFromParent();
    void removeAllChildren();
    void bringToFront(const Node& child);
    [[nodiscard]] Node* parent() const { return parent_; }
    [[nodiscard]] const std::vector<Ptr>& children() const { return children_; }
    [[nodiscard]] std::size_t numChildren() const { return children_.size(); }
    [[nodiscard]] bool contains(const Node& other) const;
    // First direct child of that name, or null.
    [[nodiscard]] Ptr child(std::string_view name) const;
    // A path of names separated by '.', e.g. "lader.balk".
    [[nodiscard]] Ptr find(std::string_view path) const;
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> childAs(std::string_view path) const {
        return std::dynamic_pointer_cast<T>(find(path));
    }

    // Geometry.
    [[nodiscard]] Matrix3 localMatrix() const;  // ignores rotationY
    // Local coordinates to those of the top of the tree (the stage's pixels), perspective included.
    [[nodiscard]] Matrix3 matrixToRoot() const;
    [[nodiscard]] Point localToGlobal(Point p) const { return matrixToRoot().map(p); }
    [[nodiscard]] Point globalToLocal(Point p) const;
    [[nodiscard]] virtual Rect contentBounds() const { return {}; }
    // A part of the own content, in own coordinates, painted fully opaque (nothing under it shows).
    [[nodiscard]] virtual std::optional<Rect> opaqueArea() const { return std::nullopt; }
    [[nodiscard]] Rect localBounds() const;  // content and children, in own coordinates
    [[nodiscard]] Rect boundsInParent() const;
    [[nodiscard]] Node* root();

    // What the node is to assistive technology: role, name, and scrolling for containers that scroll.
    [[nodiscard]] const Access& access() const { return access_; }
    void setAccess(Access a) { access_ = std::move(a); }
    void setAccessLabel(std::string label) { access_.label = std::move(label); }
    void setAccessDescription(std::string d) { access_.description = std::move(d); }

    // Change tracking for redraw and bitmap caches: bumped on any change in the subtree.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

    // The log of the stage this node is shown on, or null when it is not on one or a hidden
    // ancestor (or, with ownVisibility, itself) keeps it from being drawn.
    [[nodiscard]] DamageLog* damageLog(bool ownVisibility) const;
    // Makes this node the top of a tree whose changes go into `log` (null: none).
    void setDamageLog(DamageLog* log) { damageLog_ = log; }

  protected:
    // Before any change that alters what is drawn: the area drawn now must be drawn again.
    void aboutToChange(bool ownVisibility = true) const;
    void contentChanged();    // own drawing changed
    void placementChanged();  // own transform or visibility changed

  private:
    void bumpAncestors();
    [[nodiscard]] Matrix3 turnedMatrix(const Node& viewer) const;

    std::string name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, rotationY_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool mouseChildren_ = true;
    bool cacheAsBitmap_ = false;
    std::optional<Perspective> perspective_;
    std::optional<Rect> clip_;
    Node* parent_ = nullptr;  // non-owning: the parent owns this node
    std::vector<Ptr> children_;
    std::uint64_t revision_ = 0;
    Access access_;
    DamageLog* damageLog_ = nullptr;  // non-owning, on the top of a stage's tree only
    friend class DamageLog;
    mutable std::uint64_t notedIn_ = 0;  // the damage round in which this node was last noted
    mutable Rect bounds_;                // localBounds() at boundsRevision_
    mutable std::uint64_t boundsRevision_ = ~0ULL;
    Signal<const TouchEvent&> pressed_;
    Signal<const TouchEvent&> released_;
};

}  // namespace stage
