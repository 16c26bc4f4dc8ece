/*
 * Does the rectangle and matrix arithmetic that places things on the stage. Matrices start as a
 * shift, scale or turn, are chained with then, and carry points or whole rectangles across;
 * inverted gives the way back. Each operation returns a new value and leaves its operands alone,
 * so no call order matters beyond the order of the chain.
 */
#include "stage/geometry.h"

#include <numbers>

namespace stage {

// A side is ignored only when both its sizes are zero or less, so a straight line such as 10 by 0
// still widens the union.
Rect Rect::united(const Rect& o) const {
    if (width <= 0 && height <= 0) return o;
    if (o.width <= 0 && o.height <= 0) return *this;
    const double l = std::min(x, o.x);
    const double t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

Rect Rect::intersected(const Rect& o) const {
    const double l = std::max(x, o.x), t = std::max(y, o.y);
    const double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Rectangles that merely share an edge give the default rectangle at 0,0, not a strip without
    // size.
    return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
}

Matrix3 Matrix3::translate(double dx, double dy) {
    Matrix3 m;
    m.m31 = dx;
    m.m32 = dy;
    return m;
}

Matrix3 Matrix3::scale(double sx, double sy) {
    Matrix3 m;
    m.m11 = sx;
    m.m22 = sy;
    return m;
}

Matrix3 Matrix3::rotate(double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    double c = std::cos(a), s = std::sin(a);
    // Quarter turns exactly (cos 90 degrees is not quite 0 in doubles): the landscape views' units
    // then map to the screen and back without a stray part in the other axis.
    if (const double q = degrees / 90; q == std::round(q)) {
        // fmod keeps the sign, so 4 is added before the last remainder: -90 gives q = -1, then k =
        // 3, hence cosine 0 and sine -1.
        const int k = ((static_cast<int>(std::fmod(q, 4)) % 4) + 4) % 4;
        constexpr double kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
        c = kCos[k];
        s = kSin[k];
    }
    Matrix3 m;
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

// Order matters: translate(10, 0).then(scale(2, 2)) takes x = 1 to 22, the reverse order to 12.
Matrix3 Matrix3::then(const Matrix3& o) const {
    Matrix3 r;
    r.m11 = m11 * o.m11 + m12 * o.m21 + m13 * o.m31;
    r.m12 = m11 * o.m12 + m12 * o.m22 + m13 * o.m32;
    r.m13 = m11 * o.m13 + m12 * o.m23 + m13 * o.m33;
    r.m21 = m21 * o.m11 + m22 * o.m21 + m23 * o.m31;
    r.m22 = m21 * o.m12 + m22 * o.m22 + m23 * o.m32;
    r.m23 = m21 * o.m13 + m22 * o.m23 + m23 * o.m33;
    r.m31 = m31 * o.m11 + m32 * o.m21 + m33 * o.m31;
    r.m32 = m31 * o.m12 + m32 * o.m22 + m33 * o.m32;
    r.m33 = m31 * o.m13 + m32 * o.m23 + m33 * o.m33;
    return r;
}

Point Matrix3::map(Point p) const {
    const double w = m13 * p.x + m23 * p.y + m33;
    const double px = m11 * p.x + m21 * p.y + m31;
    const double py = m12 * p.x + m22 * p.y + m32;
    // A point with w = 0 has no finite image; its undivided coordinates are returned to avoid
    // dividing by zero.
    if (w == 0) return {px, py};
    return {px / w, py / w};
}

std::optional<Matrix3> Matrix3::inverted() const {
    const double det =
        m11 * (m22 * m33 - m23 * m32) - m12 * (m21 * m33 - m23 * m31) + m13 * (m21 * m32 - m22 * m31);
    // A matrix flattened by a zero scale has no inverse; a tiny scale such as 1e-7 both ways
    // (determinant 1e-14) counts as flat too.
    if (std::abs(det) < 1e-12) return std::nullopt;
    Matrix3 r;
    r.m11 = (m22 * m33 - m23 * m32) / det;
    r.m12 = (m13 * m32 - m12 * m33) / det;
    r.m13 = (m12 * m23 - m13 * m22) / det;
    r.m21 = (m23 * m31 - m21 * m33) / det;
    r.m22 = (m11 * m33 - m13 * m31) / det;
    r.m23 = (m13 * m21 - m11 * m23) / det;
    r.m31 = (m21 * m32 - m22 * m31) / det;
    r.m32 = (m12 * m31 - m11 * m32) / det;
    r.m33 = (m11 * m22 - m12 * m21) / det;
    return r;
}

// All four corners are needed, since a turn changes which one is outermost: 0,0 sized 10 by 20,
// turned 90 degrees, becomes -20,0 sized 20 by 10.
Rect Matrix3::mapBounds(const Rect& r) const {
    const Point corners[] = {map({r.x, r.y}), map({r.right(), r.y}), map({r.x, r.bottom()}),
                             map({r.right(), r.bottom()})};
    double l = corners[0].x, t = corners[0].y, rr = l, b = t;
    for (const auto& c : corners) {
        l = std::min(l, c.x);
        t = std::min(t, c.y);
        rr = std::max(rr, c.x);
        b = std::max(b, c.y);
    }
    return {l, t, rr - l, b - t};
}

}  // namespace stage
