#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace stage {

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] double right() const { return x + width; }
    [[nodiscard]] double bottom() const { return y + height; }
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= x && p.x < right() && p.y >= y && p.y < bottom();
    }
    // Union where an empty rectangle with no size counts as absent.
    [[nodiscard]] Rect united(const Rect& o) const;
    // The area both share; empty when they do not overlap.
    [[nodiscard]] Rect intersected(const Rect& o) const;
    [[nodiscard]] double area() const { return empty() ? 0 : width * height; }
};

// A 3x3 projective matrix, row-vector convention like QTransform:
// x' = (m11 x + m21 y + m31) / w, y' = (m12 x + m22 y + m32) / w, w = m13 x + m23 y + m33.
struct Matrix3 {
    double m11 = 1, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 1, m23 = 0;
    double m31 = 0, m32 = 0, m33 = 1;

    static Matrix3 translate(double dx, double dy);
    static Matrix3 scale(double sx, double sy);
    static Matrix3 rotate(double degrees);

    // (*this * o) applies *this first, then o.
    [[nodiscard]] Matrix3 then(const Matrix3& o) const;
    [[nodiscard]] Point map(Point p) const;
    [[nodiscard]] std::optional<Matrix3> inverted() const;
    [[nodiscard]] Rect mapBounds(const Rect& r) const;
    [[nodiscard]] bool isAffine() const { return m13 == 0 && m23 == 0 && m33 == 1; }
};

}  // namespace stage
