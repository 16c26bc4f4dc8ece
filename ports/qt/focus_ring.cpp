/*
 * Picks colours for a two-band focus ring from an image's pixels and paints it. ringPiecesFor cuts
 * the ring into short pieces, finds the commonest colour in the strips beside each, and gives each
 * band the palette colour that contrasts most with it. drawRing then strokes the whole ring once
 * per piece, clipped to that piece. Both take their rectangles from ringGeometry, so they need the
 * same focused rectangle in the same coordinates.
 */
#include "ports/qt/focus_ring.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qtport {

namespace {

double channel(int c8) {
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The colour most of a rectangle of the image shows.
QColor dominantIn(const QImage& image, const QRectF& r) {
    // With the longer side as width no pixel counts as interior, so the whole rectangle is
    // tallied.
    return dominantAlong(image, r, std::max(r.width(), r.height()));
}

RingPiece pieceFor(const QImage& image, const QRectF& clip, const QRectF& outside, const QRectF& inside) {
    return {clip, {standsOutFrom({dominantIn(image, outside)}), standsOutFrom({dominantIn(image, inside)})}};
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller, so the order of the arguments does not matter; black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<QColor> ringPalette() {
    return {QColor(0xE9, 0xC4, 0x6A), QColor(0x0A, 0x36, 0x56)};
}

QColor standsOutFrom(const std::vector<QColor>& beside) {
    QColor best = ringPalette().front();
    double bestLeast = -1;
    for (const QColor& c : ringPalette()) {
        double least = 21;
        for (const QColor& b : beside) least = std::min(least, contrastRatio(c, b));
        // Strictly greater, so a tie keeps the earlier palette colour, and an empty list gives the
        // first. Beside white, sand reaches about 1.7 and blue about 12.5, so blue wins.
        if (least > bestLeast) {
            bestLeast = least;
            best = c;
        }
    }
    return best;
}

RingGeometry ringGeometry(const QRectF& f) {
    const double k = RingGeometry::kInset, b = RingGeometry::kBand;
    // Distances inward from the edge: 2, 4 and 5. A pen is centred on its line, so the bands cover
    // 1 to 3 and 3 to 5 and meet without a gap.
    const double outerMid = k + b / 2, innerMid = k + b * 1.5, innerEnd = k + 2 * b;
    return {f.adjusted(outerMid, outerMid, -outerMid, -outerMid),
            f.adjusted(innerMid, innerMid, -innerMid, -innerMid), f.adjusted(-2, -2, 2, 2),
            f.adjusted(innerEnd, innerEnd, -innerEnd, -innerEnd)};
}

QColor dominantAlong(const QImage& image, const QRectF& r, double width) {
    std::map<QRgb, int> seen;
    const QRect px = r.toAlignedRect();
    const int w = std::max(1, static_cast<int>(std::lround(width)));
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            const bool edge =
                x - px.left() < w || px.right() - x < w || y - px.top() < w || px.bottom() - y < w;
            // A strip can reach past the image, where there is nothing to count. Setting the alpha
            // bits makes pixels that differ only in alpha one colour.
            if (edge && image.valid(x, y)) ++seen[image.pixel(x, y) | 0xFF000000u];
        }
    }
    if (seen.empty()) return Qt::white;
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor(most->first);
}

RingColours ringColoursFor(const QImage& image, const QRectF& focused) {
    const RingGeometry g = ringGeometry(focused);
    const double outsideWidth = 2 + RingGeometry::kInset;
    return {standsOutFrom({dominantAlong(image, g.outside, outsideWidth)}),
            standsOutFrom({dominantAlong(image, g.insideEdge, 2)})};
}

std::vector<RingPiece> ringPiecesFor(const QImage& image, const QRectF& f) {
    const RingGeometry g = ringGeometry(f);
    const double k = RingGeometry::kInset;
    const QRectF out = g.outside, in = g.insideEdge;
    // Too small to have an inside: one piece, as a whole.
    if (in.width() < 2 || in.height() < 2) return {{out, ringColoursFor(image, f)}};
    std::vector<RingPiece> pieces;
    // Across the top and the bottom, corners included; what lies inside is the inside edge's part
    // nearest to the piece.
    for (double x = out.left(); x < out.right(); x += kRingPiece) {
        const double w = std::min(kRingPiece, out.right() - x);
        // At a corner the piece starts beyond the inside edge, so its sample shifts to the nearest
        // part, at least 2 long. With a focused rectangle from 0 to 100, x = -2 and w = 8 give ix
        // = 5 and iw = 2. The size check above keeps each clamp's lower bound from passing its
        // upper one.
        const double ix = std::clamp(x, in.left(), in.right() - 2);
        const double iw = std::clamp(x + w, ix + 2, in.right()) - ix;
        pieces.push_back(pieceFor(image, {x, out.top(), w, in.top() - out.top()},
                                  {x, out.top(), w, f.top() + k - out.top()}, {ix, in.top(), iw, 2}));
        pieces.push_back(pieceFor(image, {x, in.bottom(), w, out.bottom() - in.bottom()},
                                  {x, f.bottom() - k, w, out.bottom() - f.bottom() + k},
                                  {ix, in.bottom() - 2, iw, 2}));
    }
    // Down the sides, between them.
    for (double y = in.top(); y < in.bottom(); y += kRingPiece) {
        const double h = std::min(kRingPiece, in.bottom() - y);
        pieces.push_back(pieceFor(image, {out.left(), y, in.left() - out.left(), h},
                                  {out.left(), y, f.left() + k - out.left(), h}, {in.left(), y, 2, h}));
        pieces.push_back(pieceFor(image, {in.right(), y, out.right() - in.right(), h},
                                  {f.right() - k, y, out.right() - f.right() + k, h},
                                  {in.right() - 2, y, 2, h}));
    }
    return pieces;
}

void drawRing(QPainter& p, const QRectF& focused, const std::vector<RingPiece>& pieces) {
    const RingGeometry g = ringGeometry(focused);
    for (const RingPiece& piece : pieces) {
        // Undoes this piece's clip at the end; otherwise the next piece would be clipped to its
        // overlap with this one.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setClipRect(piece.clip, Qt::IntersectClip);  // within what the painter may paint now
        p.setPen(QPen(piece.colours.outer, RingGeometry::kBand));
        p.drawRoundedRect(g.outer, 6, 6);
        p.setPen(QPen(piece.colours.inner, RingGeometry::kBand));
        p.drawRoundedRect(g.inner, 4, 4);
        p.restore();
    }
}

}  // namespace qtport
