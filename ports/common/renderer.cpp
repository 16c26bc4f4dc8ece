/*
 * Paints a display tree depth first, multiplying matrices and alpha on the way down. drawNode
 * either paints a node's content and recurses, or hands the subtree to drawCached, which paints it
 * into an image and then draws that image. Cached subtrees, wrapped pictures and laid-out texts
 * are kept in maps keyed by address, each entry with a weak pointer that shows when its owner is
 * gone. area_ and intoCache_ hold the state of the draw in progress and decide what outside() may
 * skip.
 */
#include "ports/common/renderer.h"

#include <QPainterPath>
#include <cmath>

#include "ports/common/qt_text.h"
#include "stage/picture.h"
#include "stage/shape.h"
#include "stage/text_field.h"

namespace ports {

QTransform toQTransform(const stage::Matrix3& m) {
    return QTransform(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
}

namespace {

QColor qcolor(stage::Color c) {
    return QColor::fromRgba(c);
}

QRectF qrect(const stage::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

void drawShape(QPainter& p, const stage::Shape& s) {
    for (const auto& cmd : s.commands()) {
        QPainterPath path;
        struct Visitor {
            QPainterPath& path;
            void operator()(const stage::RectCmd& r) const {
                if (r.radius > 0) {
                    path.addRoundedRect(qrect(r.rect), r.radius, r.radius);
                } else {
                    path.addRect(qrect(r.rect));
                }
            }
            void operator()(const stage::EllipseCmd& e) const { path.addEllipse(qrect(e.rect)); }
            void operator()(const stage::ArcCmd& a) const {
                // Qt counts angles counter-clockwise, hence the minus signs: start 0 and span 90
                // run from three o'clock down to six o'clock. Without the move, arcTo would first
                // draw a line from the path's current position.
                path.arcMoveTo(qrect(a.rect), -a.startDeg);
                path.arcTo(qrect(a.rect), -a.startDeg, -a.spanDeg);
            }
            void operator()(const stage::PolyCmd& poly) const {
                if (poly.points.empty()) return;
                path.moveTo(poly.points[0].x, poly.points[0].y);
                for (std::size_t i = 1; i < poly.points.size(); ++i)
                    path.lineTo(poly.points[i].x, poly.points[i].y);
                if (poly.closed) path.closeSubpath();
            }
        };
        std::visit(Visitor{path}, cmd.geometry);
        // The fill goes first so that the inner half of the stroke, which is centred on the path,
        // stays visible.
        if (cmd.paint.fill) p.fillPath(path, qcolor(*cmd.paint.fill));
        if (cmd.paint.stroke) {
            QPen pen(qcolor(*cmd.paint.stroke), cmd.paint.strokeWidth, Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin);
            p.strokePath(path, pen);
        }
    }
}

bool sameStyle(const stage::TextStyle& a, const stage::TextStyle& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold;
}

}  // namespace

const QImage& Renderer::pictureImage(const stage::Node& n) {
    const auto& img = static_cast<const stage::Picture&>(n).image();
    const void* key = img.pixels.get();
    auto it = pictures_.find(key);
    // Nodes that share a pixel buffer share one entry. An expired entry must be replaced even
    // though the key matches, since a new buffer can be allocated at a freed address.
    if (it == pictures_.end() || it->second.first.expired()) {
        // Wraps the shared pixels without copying; the weak pointer tells when they are gone.
        QImage q(reinterpret_cast<const uchar*>(img.pixels->data()), img.width, img.height, img.width * 4,
                 QImage::Format_ARGB32_Premultiplied);
        it = pictures_.insert_or_assign(key, std::make_pair(std::weak_ptr<const void>(img.pixels), q)).first;
    }
    return it->second.second;
}

const Renderer::Laid& Renderer::laidOut(const stage::TextField& t) {
    const double wrap = t.wordWrap() ? t.fieldWidth() - 2 * stage::TextField::kGutter : 0;
    Laid& l = texts_[&t];
    // A new entry has an empty weak pointer and so is laid out at once. The node is compared as
    // well as the address, which a later field may reuse. Colour and alignment are not compared
    // because drawText reads them afresh.
    if (l.node.expired() || l.node.lock().get() != &t || l.text != t.text() ||
        !sameStyle(l.style, t.style()) || l.wrap != wrap || l.maxLines != t.maxLines()) {
        l.node = t.weak_from_this();
        l.text = t.text();
        l.style = t.style();
        l.wrap = wrap;
        l.maxLines = t.maxLines();
        l.lines = layoutText(l.text, l.style, wrap, l.maxLines);
        l.font = fontFor(l.style);
    }
    return l;
}

void Renderer::drawText(QPainter& p, const stage::TextField& t) {
    if (t.text().empty()) return;
    const double g = stage::TextField::kGutter;
    const Laid& laid = laidOut(t);
    const TextLines& lines = laid.lines;
    p.save();
    p.setClipRect(QRectF(0, 0, t.fieldWidth(), t.fieldHeight()));
    p.setFont(laid.font);
    p.setPen(qcolor(t.color()));
    // QPainter places text by its baseline, so the first line starts one ascent below the gutter.
    double y = g + lines.ascent;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        double x = g;
        if (t.align() == stage::TextAlign::Center) x = (t.fieldWidth() - lines.widths[i]) / 2;
        if (t.align() == stage::TextAlign::Right) x = t.fieldWidth() - g - lines.widths[i];
        p.drawText(QPointF(x, y), lines.lines[i]);
        y += lines.lineHeight;
    }
    p.restore();
}

// Whether local content under m lies wholly outside the area being drawn (a margin covers
// antialiased edges).
bool Renderer::outside(const QTransform& m, const stage::Rect& local) const {
    // Inside a cached image m leads to that image's pixels, which cannot be compared with area_.
    // Content under a perspective matrix is not tested either and is simply drawn.
    if (!area_ || intoCache_ > 0 || !m.isAffine()) return false;
    const QRectF r = m.mapRect(qrect(local)).adjusted(-2, -2, 2, 2);
    return !r.intersects(QRectF(*area_));
}

void Renderer::drawContent(QPainter& p, const stage::Node& n) {
    if (const auto* s = dynamic_cast<const stage::Shape*>(&n)) {
        drawShape(p, *s);
    } else if (const auto* t = dynamic_cast<const stage::TextField*>(&n)) {
        drawText(p, *t);
    } else if (const auto* pic = dynamic_cast<const stage::Picture*>(&n)) {
        // Must come before pictureImage, which dereferences the pixel pointer.
        if (!pic->image().valid()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform, pic->smoothing());
        p.drawImage(QPointF(0, 0), pictureImage(n));
    }
}

void Renderer::drawNode(QPainter& p, const stage::Node& n, const QTransform& parent, double parentAlpha,
                        bool viaCache) {
    if (!n.visible()) return;
    const double alpha = parentAlpha * n.alpha();
    if (alpha <= 0) return;
    QTransform m;
    // matrixToRoot() already includes the ancestors, so parent is not multiplied in again. With
    // viaCache the node is drawn in the space of the given base instead of the root's, so it is
    // composed from its local matrix.
    if (n.rotationY() != 0 && !viaCache) {
        m = toQTransform(n.matrixToRoot());
    } else {
        // Qt applies the left factor first: local coordinates go to the parent's, then on to the
        // painter's.
        m = toQTransform(n.localMatrix()) * parent;
    }
    if (n.cacheAsBitmap() && !viaCache) {
        drawCached(p, n, m, alpha);
        return;
    }
    // The painter's state is set only for what is drawn here: most nodes of a partial redraw are not.
    const bool clipped = n.clip().has_value();
    // The clip is in the node's own coordinates, so the transform is set before it. It narrows the
    // ancestors' clips and stays on until the children are drawn.
    if (clipped) {
        p.save();
        p.setTransform(m);
        p.setClipRect(qrect(*n.clip()), Qt::IntersectClip);
    }
    // A node without content of its own (a container) draws nothing itself.
    if (const stage::Rect own = n.contentBounds(); !own.empty() && !outside(m, own)) {
        p.setTransform(m);
        p.setOpacity(alpha);
        drawContent(p, n);
    }
    // Visited even when the node's own content was skipped, since children may lie outside it.
    for (const auto& c : n.children()) drawNode(p, *c, m, alpha, false);
    if (clipped) p.restore();
}

// The subtree is drawn once into an image at the current scale and reused until it changes.
void Renderer::drawCached(QPainter& p, const stage::Node& n, const QTransform& m, double alpha) {
    // The square root of the area factor: doubling both sides gives determinant 4 and scale 2,
    // while a rotation leaves 1. abs() covers mirrored nodes.
    const double scale = std::sqrt(std::abs(m.determinant()));
    // Drawing the children below may add entries to caches_, but an unordered_map keeps references
    // valid when it grows. Erasing would not, so prune() runs only before a walk starts.
    auto& c = caches_[&n];
    const bool stale = c.node.expired() || c.revision != n.revision() || std::abs(c.scale - scale) > 1e-6;
    const stage::Rect b = stale
                              ? n.localBounds()
                              : stage::Rect{c.bounds.x(), c.bounds.y(), c.bounds.width(), c.bounds.height()};
    // Out of the area it is neither drawn nor brought up to date.
    if (outside(m, b)) return;
    if (stale) {
        c.node = n.shared_from_this();
        c.revision = n.revision();
        c.scale = scale;
        c.bounds = qrect(b);
        // Rounded up so a partly covered edge pixel fits: 10.2 at scale 1.5 is 15.3, giving 16. At
        // least 1, as a QImage without size is null.
        const int w = std::max(1, static_cast<int>(std::ceil(b.width * scale)));
        const int h = std::max(1, static_cast<int>(std::ceil(b.height * scale)));
        c.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        c.image.fill(Qt::transparent);
        QPainter cp(&c.image);
        // A counter and not a flag, because a cached subtree can contain further cached nodes.
        ++intoCache_;
        cp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Puts the top left of the bounds at pixel 0,0: with b.x = -5 and scale 2, x = -5 lands on
        // 0 and x = 5 on 20.
        const QTransform base = QTransform::fromTranslate(-b.x, -b.y) * QTransform::fromScale(scale, scale);
        cp.setTransform(base);
        drawContent(cp, n);
        // Starts from alpha 1 because the node's own alpha is applied once, to the finished image;
        // overlapping parts then fade as one.
        for (const auto& child : n.children()) drawNode(cp, *child, base, 1.0, true);
        --intoCache_;
    }
    // Undoes the base used for the image, scaling back first and then moving to the bounds'
    // corner, before m places it.
    p.setTransform(QTransform::fromScale(1 / scale, 1 / scale) *
                   QTransform::fromTranslate(c.bounds.x(), c.bounds.y()) * m);
    p.setOpacity(alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QPointF(0, 0), c.image);
}

// Lookups replace a dead entry only if its address comes up again, so the rest, images included,
// are freed here.
void Renderer::prune() {
    std::erase_if(caches_, [](const auto& kv) { return kv.second.node.expired(); });
    std::erase_if(pictures_, [](const auto& kv) { return kv.second.first.expired(); });
    std::erase_if(texts_, [](const auto& kv) { return kv.second.node.expired(); });
}

void Renderer::draw(QPainter& p, const stage::Node& top, std::optional<QRect> area) {
    area_ = area;
    // Prunes on the 121st draw since the last time, before any reference into the maps is taken.
    if (++framesSincePrune_ > 120) {
        framesSincePrune_ = 0;
        prune();
    }
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QTransform base = p.transform();
    // top gives its children its matrix and alpha, but its own content is not drawn. The painter's
    // existing transform is kept as the outermost step.
    for (const auto& c : top.children())
        drawNode(p, *c, toQTransform(top.localMatrix()) * base, top.alpha(), false);
    p.setTransform(base);
    p.setOpacity(1);
    // Cleared so that a later drawOwnSpace is not limited to this area.
    area_.reset();
}

// Replaces the painter's transform with the plain scale; passing viaCache makes the direct
// children build on that scale and not on their place under the root.
void Renderer::drawOwnSpace(QPainter& p, const stage::Node& n, double sx, double sy) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QTransform base = QTransform::fromScale(sx, sy);
    p.setTransform(base);
    drawContent(p, n);
    for (const auto& c : n.children()) drawNode(p, *c, base, n.alpha(), true);
}

// Uses the same caches as other draws and sets no area, so nothing is skipped for lying outside
// one.
QImage Renderer::render(const stage::Node& top, int widthPx, int heightPx, QColor background) {
    QImage img(widthPx, heightPx, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    draw(p, top);
    return img;
}

}  // namespace ports
