#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "stage/image.h"
#include "stage/node.h"

namespace stage {

struct Paint {
    std::optional<Color> fill;
    std::optional<Color> stroke;
    double strokeWidth = 1;

    static Paint filled(Color c) { return {c, std::nullopt, 1}; }
};

struct RectCmd {
    Rect rect;
    double radius = 0;
};
struct EllipseCmd {
    Rect rect;
};
struct PolyCmd {
    std::vector<Point> points;
    bool closed = false;
};
// An arc of the ellipse in rect, angles in degrees, clockwise from 3 o'clock.
struct ArcCmd {
    Rect rect;
    double startDeg = 0;
    double spanDeg = 360;
};

struct DrawCmd {
    std::variant<RectCmd, EllipseCmd, PolyCmd, ArcCmd> geometry;
    Paint paint;
};

// Vector artwork: a list of filled and stroked primitives.
class Shape : public Node {
  public:
    using Ptr = std::shared_ptr<Shape>;
    static Ptr make(std::string name = {});
    using Node::Node;

    void add(DrawCmd cmd);
    void clear();
    [[nodiscard]] const std::vector<DrawCmd>& commands() const { return commands_; }
    [[nodiscard]] bool interactive() const override { return false; }
    [[nodiscard]] Rect contentBounds() const override { return bounds_; }
    [[nodiscard]] std::optional<Rect> opaqueArea() const override { return opaque_; }

  private:
    std::vector<DrawCmd> commands_;
    Rect bounds_;
    std::optional<Rect> opaque_;  // the largest square-cornered rectangle filled without transparency
};

}  // namespace stage
