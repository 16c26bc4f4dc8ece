#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <vector>

namespace qtport {

// WCAG 2.1's contrast ratio of two opaque colours: 1 (the same) to 21 (black on white).
[[nodiscard]] double contrastRatio(const QColor& a, const QColor& b);

// The focus ring is two bands: the outer one against what lies around it, the inner one against
// what it surrounds. Each band takes the colour of the palette that stands out most from the colour
// that most of its side shows.
struct RingColours {
    QColor outer;
    QColor inner;
};
// Sand and deep blue: one stands out on the paper blue and the dark photos, the other on white.
[[nodiscard]] std::vector<QColor> ringPalette();
// The palette's colour whose least contrast with any of `beside` is the greatest.
[[nodiscard]] QColor standsOutFrom(const std::vector<QColor>& beside);

// Where the ring lies in a focused rectangle, and the strips it is judged against.
struct RingGeometry {
    static constexpr double kBand = 2;   // width of each band
    static constexpr double kInset = 1;  // from the focused rectangle's edge to the outer band
    QRectF outer;                        // the centre line of the outer band
    QRectF inner;                        // the centre line of the inner band
    QRectF outside;                      // what lies around the ring: 2 outside the edge to the outer band
    QRectF insideEdge;                   // what it surrounds: the 2 units inside the inner band
};
[[nodiscard]] RingGeometry ringGeometry(const QRectF& focused);
// The colour most of the image shows along a rectangle's edge, `width` wide inwards.
[[nodiscard]] QColor dominantAlong(const QImage& image, const QRectF& r, double width);
// The ring's colours for what the image shows around and inside `focused` (both in its pixels).
[[nodiscard]] RingColours ringColoursFor(const QImage& image, const QRectF& focused);

// The ring in pieces along its length, each in the colours that stand out beside that piece: a
// control over two backgrounds (an offer's picture with a dark footer) gets a ring that shows on both.
struct RingPiece {
    QRectF clip;  // the part of the ring it draws
    RingColours colours;
};
inline constexpr double kRingPiece = 8;  // length of a piece along the ring
[[nodiscard]] std::vector<RingPiece> ringPiecesFor(const QImage& image, const QRectF& focused);
// Draws the ring of pieces around `focused`.
void drawRing(QPainter& p, const QRectF& focused, const std::vector<RingPiece>& pieces);

}  // namespace qtport
