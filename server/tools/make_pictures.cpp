// Draws the demo server's sample pictures into server/content/img/.
// Usage: zandvoeter-make-pictures OUTPUT_DIR [APP_PICTURES_DIR]   (deterministic: the same pictures each
// run); with the second folder (assets/pictures) the weather pictures go to the app as well.
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor paperBlue(0x0E, 0x4D, 0x7A);
const QColor deepBlue(0x0A, 0x36, 0x56);
const QColor sand(0xE9, 0xC4, 0x6A);
const QColor ink(0x1B, 0x1B, 0x1B);
const QColor grey(0x8A, 0x8A, 0x8A);
const QColor seaBlue(0x3C, 0x7F, 0xB0);
const QColor grass(0x6E, 0x9A, 0x4B);

// The size is in pixels, not points, so the layouts below do not depend on the resolution stored
// in the image.
QFont font(int pixelSize, bool bold) {
    QFont f("Liberation Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The largest bold font, at most `largest` pixels, in which `text` fits on one line in `box`.
QFont fitted(const QString& text, QSizeF box, int largest) {
    // Counts down one pixel at a time and stops at the first size that fits. Size 8 is the floor
    // and is returned without measuring, so a very long text can still be wider than the box.
    int size = largest;
    for (; size > 8; --size) {
        const QFontMetricsF m(font(size, true));
        if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height()) break;
    }
    return font(size, true);
}

// This and the other scene painters up to drawScene work in a fixed space of 640 x 360, which
// scene() scales to the target. The gradient ends at the horizon, so the palest colour meets the
// ground at whatever height the caller chooses.
void sky(QPainter& p, qreal horizon) {
    QLinearGradient g(0, 0, 0, horizon);
    g.setColorAt(0, QColor(0x8F, 0xC3, 0xE8));
    g.setColorAt(1, QColor(0xE4, 0xF1, 0xF8));
    p.fillRect(QRectF(0, 0, 640, horizon), g);
}

void sun(QPainter& p, QPointF at, qreal r) {
    p.setPen(Qt::NoPen);
    p.setBrush(sand.lighter(115));
    p.drawEllipse(at, r, r);
}

void dunes(QPainter& p, qreal top, QRandomGenerator& rnd) {
    // The outline starts in the bottom left corner, follows the ridge in 17 points from x = 0 to
    // 640 and ends in the bottom right corner; filling closes it along the bottom. The ridge stays
    // within 25 units of `top`, and the random phase of 0 to 0.9 keeps it from being a smooth
    // wave.
    QPainterPath path(QPointF(0, 360));
    for (int x = 0; x <= 640; x += 40) path.lineTo(x, top + 25 * std::sin(x / 90.0 + rnd.bounded(10) / 10.0));
    path.lineTo(640, 360);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xD5, 0xA4));
    p.drawPath(path);
    p.setPen(QPen(grass, 2));
    // Sixty blades, each 12 units high and leaning at most 4 to either side. They take their
    // numbers from the same generator as the ridge, so an extra draw anywhere before them moves
    // them all.
    for (int i = 0; i < 60; ++i) {
        const qreal x = rnd.bounded(640), y = top + 20 + rnd.bounded(100);
        p.drawLine(QPointF(x, y), QPointF(x + rnd.bounded(9) - 4, y - 12));
    }
}

void sea(QPainter& p, qreal top, qreal bottom) {
    p.fillRect(QRectF(0, top, 640, bottom - top), seaBlue);
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    // Wave lines lie 14 units apart and drop 3 units to the right, so they do not look ruled. For
    // a sea from 170 to 230 they start at 180, 194, 208 and 222.
    for (qreal y = top + 10; y < bottom; y += 14) p.drawLine(QPointF(0, y), QPointF(640, y + 3));
}

void building(QPainter& p, QRectF r, QColor wall, int rows, int cols) {
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawRect(r);
    // The roof sticks out 8 units on both sides and rises by 35% of the width: a wall 240 wide
    // with its top at 120 gets its ridge at 36.
    QPolygonF roof{
        {r.left() - 8, r.top()}, {r.center().x(), r.top() - r.width() * 0.35}, {r.right() + 8, r.top()}};
    p.setBrush(QColor(0x9B, 0x3D, 0x2E));
    p.drawPolygon(roof);
    p.setBrush(QColor(0xF4, 0xF4, 0xF2));
    // The wall is divided into 2n + 1 equal strips each way and the windows take the odd ones, so
    // the gaps are as wide as the windows. With 4 columns on a width of 240 a window is 240 / 9 =
    // 26.7 wide, and with 2 rows on a height of 140 it is 28 high.
    const qreal w = r.width() / (cols * 2 + 1), h = r.height() / (rows * 2 + 1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            p.drawRect(QRectF(r.left() + (2 * j + 1) * w, r.top() + (2 * i + 1) * h, w, h));
}

// The ground starts at 220, while the buildings and stalls placed on it reach down to 260, so they
// stand on the street and not on the horizon.
void street(QPainter& p) {
    sky(p, 220);
    p.fillRect(QRectF(0, 220, 640, 140), QColor(0xB8, 0xB2, 0xA6));
}

// Each branch paints from back to front, because later shapes cover earlier ones. Pen and brush
// carry over from one shape to the next, also out of the helpers, so moving a line can change the
// look of what follows. A name without a branch paints nothing and leaves the canvas white.
void drawScene(QPainter& p, const QString& name, QRandomGenerator& rnd) {
    if (name == "strand") {
        sky(p, 170);
        sun(p, {520, 70}, 38);
        sea(p, 170, 230);
        p.fillRect(QRectF(0, 230, 640, 130), QColor(0xEF, 0xDC, 0xAE));
        for (int i = 0; i < 5; ++i) {
            const qreal x = 60 + i * 120;
            p.setPen(QPen(ink, 3));
            p.drawLine(QPointF(x, 250), QPointF(x, 320));
            p.setPen(Qt::NoPen);
            p.setBrush(i % 2 ? paperBlue : QColor(0xD6, 0x28, 0x28));
            // Qt counts pie angles in sixteenths of a degree, so 180 * 16 is half a turn: the
            // upper half of the box. Its flat side lies at y = 250, where the pole begins.
            p.drawPie(QRectF(x - 45, 220, 90, 60), 0, 180 * 16);
        }
    } else if (name == "duinen") {
        sky(p, 200);
        sun(p, {120, 80}, 30);
        dunes(p, 200, rnd);
    } else if (name == "haven") {
        sky(p, 180);
        sea(p, 180, 360);
        p.fillRect(QRectF(0, 300, 640, 60), QColor(0x7A, 0x6A, 0x58));
        for (int i = 0; i < 4; ++i) {
            // Odd boats lie 20 units lower than even ones. The hulls then end at 280 and 300, so
            // none of them overlaps the quay, which starts at 300 and is already painted.
            const qreal x = 60 + i * 150, y = 250 + (i % 2) * 20;
            QPolygonF hull{{x, y}, {x + 110, y}, {x + 90, y + 30}, {x + 20, y + 30}};
            p.setPen(Qt::NoPen);
            p.setBrush(i % 2 ? QColor(0xD6, 0x28, 0x28) : paperBlue);
            p.drawPolygon(hull);
            p.setPen(QPen(ink, 3));
            p.drawLine(QPointF(x + 55, y), QPointF(x + 55, y - 90));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF{{x + 58, y - 88}, {x + 58, y - 10}, {x + 100, y - 10}});
        }
    } else if (name == "markt") {
        street(p);
        for (int i = 0; i < 4; ++i) {
            // A stall is 132 wide, six awning stripes of 22, and the stalls are 155 apart. The
            // last one runs from 485 to 617, inside the 640 of the scene.
            const qreal x = 20 + i * 155;
            for (int s = 0; s < 6; ++s)
                p.fillRect(QRectF(x + s * 22, 150, 22, 40),
                           s % 2 ? Qt::white : (i % 2 ? paperBlue : QColor(0xD6, 0x28, 0x28)));
            p.fillRect(QRectF(x, 190, 132, 70), QColor(0xC8, 0x9B, 0x62));
            for (int f = 0; f < 8; ++f) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromHsv(static_cast<int>(rnd.bounded(360)), 160, 230));
                p.drawEllipse(QPointF(x + 12 + f * 15, 200), 7, 7);
            }
        }
    } else if (name == "raadhuis" || name == "bibliotheek" || name == "sporthal") {
        street(p);
        if (name == "raadhuis") {
            building(p, {200, 120, 240, 140}, QColor(0xB5, 0x65, 0x4A), 2, 4);
            // The tower is centred on x = 320, like the building, and comes after it so that it
            // covers the middle of the roof.
            p.fillRect(QRectF(295, 40, 50, 90), QColor(0xB5, 0x65, 0x4A));
            // building() has left the pen off, so the clock face gets no outline.
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(320, 70), 14, 14);
        } else if (name == "bibliotheek") {
            building(p, {140, 130, 360, 130}, QColor(0xD9, 0xC9, 0xA8), 2, 6);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(paperBlue);
            p.drawRect(QRectF(80, 130, 480, 130));
            p.setPen(Qt::white);
            p.setFont(font(40, true));
            p.drawText(QRectF(80, 130, 480, 130), Qt::AlignCenter, "DE BRANDING");
        }
    } else if (name == "voetbal") {
        sky(p, 120);
        p.fillRect(QRectF(0, 120, 640, 240), grass);
        p.setPen(QPen(Qt::white, 4));
        // The markings are outlines only; with a brush set, the large rectangle would cover the
        // grass.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(40, 160, 560, 180));
        p.drawLine(QPointF(320, 160), QPointF(320, 340));
        p.drawEllipse(QPointF(320, 250), 50, 50);
        p.drawRect(QRectF(560, 215, 40, 70));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(380, 280), 9, 9);
    } else if (name == "kermis") {
        QLinearGradient g(0, 0, 0, 360);
        g.setColorAt(0, deepBlue);
        g.setColorAt(1, QColor(0x5A, 0x3D, 0x7A));
        p.fillRect(QRectF(0, 0, 640, 360), g);
        const QPointF c(320, 170);
        p.setPen(QPen(sand, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 130, 130);
        // Twelve cabins stand 30 degrees apart, each with its angle as its hue. Cabin 3 is at 90
        // degrees, which is the bottom of the wheel because y grows downwards, and has hue 90.
        for (int i = 0; i < 12; ++i) {
            const qreal a = i * M_PI / 6;
            const QPointF e(c.x() + 130 * std::cos(a), c.y() + 130 * std::sin(a));
            p.setPen(QPen(sand, 2));
            p.drawLine(c, e);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsv(i * 30, 200, 240));
            p.drawEllipse(e, 12, 12);
        }
        p.setPen(QPen(sand, 6));
        p.drawLine(c, QPointF(240, 360));
        p.drawLine(c, QPointF(400, 360));
    } else if (name == "molen") {
        sky(p, 260);
        p.fillRect(QRectF(0, 260, 640, 100), grass);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4A, 0x3B, 0x30));
        p.drawPolygon(QPolygonF{{280, 300}, {360, 300}, {345, 130}, {295, 130}});
        p.setPen(QPen(ink, 8));
        const QPointF hub(320, 130);
        for (int i = 0; i < 4; ++i) {
            // Starting at 45 degrees puts the four sails in an X instead of an upright cross. Each
            // tip is about 85 units from the hub both across and up or down.
            const qreal a = M_PI / 4 + i * M_PI / 2;
            p.drawLine(hub, QPointF(hub.x() + 120 * std::cos(a), hub.y() + 120 * std::sin(a)));
        }
    } else if (name == "fietspad") {
        sky(p, 190);
        dunes(p, 190, rnd);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8E, 0x3B, 0x32));
        // The path narrows from 360 units at the bottom edge to 40 at the far end, which gives the
        // depth.
        p.drawPolygon(QPolygonF{{300, 210}, {340, 210}, {520, 360}, {160, 360}});
    } else if (name == "theater") {
        p.fillRect(QRectF(0, 0, 640, 360), QColor(0x2B, 0x1A, 0x1A));
        p.setBrush(QColor(0x9E, 0x1B, 0x1B));
        p.setPen(Qt::NoPen);
        // Six strips of 18 with gaps of 4 hang on each side, the right ones mirroring the left.
        // The innermost end at 128 and 512, which leaves the middle free for the stage.
        for (int i = 0; i < 6; ++i) {
            p.drawRect(QRectF(i * 22, 0, 18, 360));
            p.drawRect(QRectF(640 - 18 - i * 22, 0, 18, 360));
        }
        // The low alpha lets the dark background show through the pool of light. The figure comes
        // after it, so the light does not tint it.
        p.setBrush(QColor(255, 240, 200, 90));
        p.drawEllipse(QPointF(320, 260), 150, 50);
        p.setBrush(ink);
        p.drawEllipse(QPointF(320, 200), 22, 22);
        p.drawRect(QRectF(300, 220, 40, 70));
    }
}

// Reports each file and returns the result instead of stopping, so main can go on with the rest
// and still fail at the end. The extension picks the format: a name that does not end in .png is
// written as JPEG.
bool save(const QImage& img, const QString& dir, const QString& name) {
    const bool ok = img.save(dir + "/" + name, name.endsWith(".png") ? "PNG" : "JPEG", 80);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
    return ok;
}

QImage canvas(int w, int h, const std::function<void(QPainter&)>& draw) {
    // The alpha channel is there for weatherIcon, which clears its background. The white fill
    // matters for the rest: a new QImage holds undefined pixels, and some drawings leave parts
    // uncovered.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    return img;
}

QImage scene(const QString& name, int w, int h) {
    return canvas(w, h, [&](QPainter& p) {
        // The seed depends on the name and not on the size, so the small and the large file of a
        // scene show the same dunes and the same goods.
        QRandomGenerator rnd(static_cast<quint32>(qHash(name)));
        // Cover the target: scale the 640 x 360 scene and centre it.
        const qreal s = std::max(w / 640.0, h / 360.0);
        // The larger factor fills both directions, and the offset crops what sticks out equally on
        // both sides. For 160 x 134 the factors are 0.25 and 0.372, so the scene becomes 238 wide
        // and moves 39 to the left. The shift is in target pixels and therefore has to come before
        // the scaling.
        p.translate((w - 640 * s) / 2, (h - 360 * s) / 2);
        p.scale(s, s);
        drawScene(p, name, rnd);
    });
}

// The two text boxes stand right of the sand bar and meet at y = 36. Neither text is shrunk or
// wrapped, so a new one has to fit in 300 pixels at its fixed font size.
QImage banner(const QString& title, const QString& line, QColor back, QColor front) {
    return canvas(320, 67, [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 320, 67), back);
        p.setPen(Qt::NoPen);
        p.setBrush(sand);
        p.drawRect(QRectF(0, 0, 6, 67));
        p.setPen(front);
        p.setFont(font(20, true));
        p.drawText(QRectF(16, 8, 300, 28), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(font(13, false));
        p.drawText(QRectF(16, 36, 300, 22), Qt::AlignLeft | Qt::AlignVCenter, line);
    });
}

QImage offer(const QString& product, const QString& deal, int hue) {
    return canvas(320, 180, [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 320, 180), QColor::fromHsv(hue, 70, 245));
        p.setPen(Qt::NoPen);
        p.setBrush(paperBlue);
        p.drawRect(QRectF(0, 130, 320, 50));
        p.setBrush(sand);
        p.drawEllipse(QPointF(250, 70), 52, 52);
        // The badge text shrinks until it fits the square inside the circle.
        const qreal side = 52 * std::sqrt(2.0) - 4;
        // The largest square in a circle of radius 52 has a side of 52 times the root of 2, about
        // 73.5. Taking off 4 leaves 69.5, a margin of 2 on each side.
        const QRectF inside(250 - side / 2, 70 - side / 2, side, side);
        p.setPen(ink);
        p.setFont(fitted(deal, inside.size(), 48));
        p.drawText(inside, Qt::AlignCenter, deal);
        p.setFont(font(22, true));
        // The product name wraps at x = 196, just before the left edge of the badge at 198.
        p.drawText(QRectF(16, 30, 180, 70), Qt::AlignLeft | Qt::TextWordWrap, product);
        p.setPen(Qt::white);
        p.setFont(font(14, false));
        p.drawText(QRectF(16, 130, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, "Alleen deze week in Vevuzu");
    });
}

QImage avatar(const QString& initials, int hue) {
    return canvas(48, 48, [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 48, 48), QColor::fromHsv(hue, 120, 200));
        p.setPen(Qt::white);
        p.setFont(font(20, true));
        p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, initials);
    });
}

QImage radar() {
    return canvas(256, 256, [](QPainter& p) {
        p.fillRect(QRect(0, 0, 256, 256), QColor(0xE6, 0xEC, 0xD8));
        // The outline follows the top edge to x = 95, comes down along the curve and returns over
        // the bottom edge, so the fill colours the part left of the coast.
        QPainterPath coast(QPointF(0, 0));
        coast.lineTo(95, 0);
        coast.cubicTo(80, 80, 110, 160, 90, 256);
        coast.lineTo(0, 256);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xA9, 0xCB, 0xE3));
        p.drawPath(coast);
        const QColor rain[] = {QColor(90, 200, 90, 150), QColor(240, 220, 60, 170), QColor(220, 60, 50, 180)};
        QRandomGenerator rnd(7);
        // Green, yellow and red blobs number 9, 6 and 3, with radii of 26 x 18, 20 x 14 and 14 x
        // 10. Red comes last and so stays visible on top of the others.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 9 - i * 3; ++j) {
                p.setBrush(rain[i]);
                p.drawEllipse(QPointF(30 + i * 12 + rnd.bounded(70), 40 + i * 10 + rnd.bounded(90)),
                              26 - i * 6, 18 - i * 4);
            }
        p.setBrush(ink);
        p.drawEllipse(QPointF(128, 128), 4, 4);
        p.setPen(ink);
        p.setFont(font(13, true));
        p.drawText(QPointF(136, 132), "Vevuzu");
        p.setPen(QPen(grey, 1));
        p.setBrush(Qt::NoBrush);
        // An outlined rectangle reaches one pixel past its own size, so 255 keeps the right and
        // bottom lines inside the image of 256.
        p.drawRect(QRect(0, 0, 255, 255));
    });
}

// What a weather picture shows; several codes share one drawing.
enum class Fall { None, Rain, Snow, Sleet };
// kWeatherCodes fills these fields by position and leaves the last ones at their defaults, so
// their order must not change. The row {true, 1, Fall::Rain, 2} means sun, a light cloud and two
// drops.
struct Sky {
    bool sun = false;
    int cloud = 0;  // 0 none, 1 light, 2 dark
    Fall fall = Fall::None;
    // At 0 nothing falls, whatever `fall` says: code 260 names snow with amount 0 and shows only
    // the fog.
    int amount = 0;  // 1 to 3 drops or flakes
    bool thunder = false;
    bool fog = false;
};

// Here `at` is the upper end of the stroke, while for flake it is the centre.
void drop(QPainter& p, QPointF at) {
    p.setPen(QPen(seaBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at, at + QPointF(-3, 8));
}

void flake(QPainter& p, QPointF at) {
    p.setPen(QPen(QColor(0x7F, 0xA8, 0xC9), 1.8, Qt::SolidLine, Qt::RoundCap));
    // Three strokes through the centre, 60 degrees apart, make the six arms.
    for (int i = 0; i < 3; ++i) {
        const qreal a = i * M_PI / 3;
        const QPointF d(4 * std::cos(a), 4 * std::sin(a));
        p.drawLine(at - d, at + d);
    }
}

QImage weatherIcon(const Sky& s) {
    return canvas(64, 64, [&](QPainter& p) {
        // In the normal mode a transparent fill would change nothing and the canvas would stay
        // white. Source mode replaces the pixels together with their alpha.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, 64, 64), Qt::transparent);
        // Back to blending, or the soft edges of the shapes would replace what lies under them
        // instead of mixing with it.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::NoPen);
        const bool cloudy = s.cloud > 0;
        if (s.sun) {
            p.setBrush(sand);
            // Alone the sun is large and centred. With a cloud it shrinks and moves to the upper
            // left, so that it looks out from behind the cloud painted next.
            p.drawEllipse(QPointF(cloudy ? 22 : 32, cloudy ? 22 : 32), cloudy ? 13 : 18, cloudy ? 13 : 18);
        }
        if (cloudy) {
            p.setBrush(s.cloud == 2 ? grey : QColor(0xE3, 0xE3, 0xE3).darker(105));
            // Three overlapping shapes in one colour and without outline run together into a
            // single cloud with its base at y = 48.
            p.drawEllipse(QPointF(26, 36), 13, 11);
            p.drawEllipse(QPointF(40, 32), 15, 14);
            p.drawRoundedRect(QRectF(14, 36, 42, 12), 6, 6);
        }
        if (s.thunder) {
            p.setPen(Qt::NoPen);
            p.setBrush(sand.darker(110));
            // The bolt starts at y = 44, above the base of the cloud, so that it seems to come out
            // of it.
            p.drawPolygon(QPolygonF{{36, 44}, {28, 55}, {34, 55}, {30, 63}, {42, 50}, {36, 50}, {40, 44}});
        }
        for (int i = 0; i < s.amount; ++i) {
            // Drops and flakes stand at x = 20, 31 and 42, the middle one 3 pixels lower.
            const QPointF at(20 + i * 11, 53 + (i % 2) * 3);
            // Sleet alternates, starting with rain: an amount of 3 gives a drop, a flake and a
            // drop.
            const bool snow = s.fall == Fall::Snow || (s.fall == Fall::Sleet && i % 2 == 1);
            if (snow) {
                // A flake is drawn around its point and a drop hangs below it; the 3 pixels bring
                // the two to about the same height.
                flake(p, at + QPointF(0, 3));
            } else if (s.fall != Fall::None) {
                drop(p, at);
            }
        }
        if (s.fog) {
            // Four bars lie 9 pixels apart from y = 22 to 49. The odd ones are 6 shorter at both
            // ends, from 16 to 48 instead of 10 to 54.
            p.setPen(QPen(grey, 3.5, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(10 + (i % 2) * 6, 22 + i * 9), QPointF(54 - (i % 2) * 6, 22 + i * 9));
        }
    });
}

// Every code of the forecast service's list.
struct CodeSky {
    int code;
    Sky sky;
};
// The code becomes part of the file name, so it has to be unique: a second row with the same code
// would overwrite the first picture. Equal skies are fine, as with 263 and 266. Row 386 reads as a
// sun behind a dark cloud, one raindrop and a bolt.
const CodeSky kWeatherCodes[] = {
    {113, {true, 0}},
    {116, {true, 1}},
    {119, {false, 1}},
    {122, {false, 2}},
    {143, {false, 0, Fall::None, 0, false, true}},
    {176, {true, 1, Fall::Rain, 2}},
    {179, {true, 1, Fall::Snow, 1}},
    {182, {true, 1, Fall::Sleet, 2}},
    {185, {true, 1, Fall::Sleet, 2}},
    {200, {true, 2, Fall::None, 0, true}},
    {227, {false, 2, Fall::Snow, 2}},
    {230, {false, 2, Fall::Snow, 3}},
    {248, {false, 0, Fall::None, 0, false, true}},
    {260, {false, 0, Fall::Snow, 0, false, true}},
    {263, {false, 1, Fall::Rain, 1}},
    {266, {false, 1, Fall::Rain, 1}},
    {281, {false, 1, Fall::Sleet, 2}},
    {284, {false, 2, Fall::Sleet, 3}},
    {293, {true, 1, Fall::Rain, 1}},
    {296, {false, 1, Fall::Rain, 2}},
    {299, {true, 2, Fall::Rain, 2}},
    {302, {false, 2, Fall::Rain, 3}},
    {305, {true, 2, Fall::Rain, 3}},
    {308, {false, 2, Fall::Rain, 3}},
    {311, {false, 1, Fall::Sleet, 2}},
    {314, {false, 2, Fall::Sleet, 3}},
    {317, {false, 1, Fall::Sleet, 2}},
    {320, {false, 2, Fall::Sleet, 3}},
    {323, {true, 1, Fall::Snow, 1}},
    {326, {false, 1, Fall::Snow, 1}},
    {329, {true, 1, Fall::Snow, 2}},
    {332, {false, 1, Fall::Snow, 2}},
    {335, {true, 2, Fall::Snow, 3}},
    {338, {false, 2, Fall::Snow, 3}},
    {350, {false, 1, Fall::Sleet, 3}},
    {353, {true, 1, Fall::Rain, 2}},
    {356, {true, 2, Fall::Rain, 3}},
    {359, {false, 2, Fall::Rain, 3}},
    {362, {true, 1, Fall::Sleet, 2}},
    {365, {true, 2, Fall::Sleet, 3}},
    {368, {true, 1, Fall::Snow, 1}},
    {371, {true, 2, Fall::Snow, 3}},
    {374, {true, 1, Fall::Sleet, 2}},
    {377, {false, 2, Fall::Sleet, 3}},
    {386, {true, 2, Fall::Rain, 1, true}},
    {389, {false, 2, Fall::Rain, 3, true}},
    {392, {true, 2, Fall::Snow, 1, true}},
    {395, {false, 2, Fall::Snow, 3, true}},
};

}  // namespace

// A failed save does not stop the run. The exit code is 0 when every picture was written, 1 when a
// save failed and 2 for a wrong number of arguments.
int main(int argc, char** argv) {
    // This has to come before QGuiApplication, which chooses its platform plugin while it is being
    // constructed. The offscreen plugin needs no display, and the application object itself is
    // needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [APP_PICTURES_DIR]\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString appPictures = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Creates missing parent folders too, but only for the first argument: the app's folder must
    // already exist, or the saves into it fail. A failure here shows up in the saves that follow.
    QDir().mkpath(dir);
    bool ok = true;
    for (const QString name : {"strand", "duinen", "haven", "markt", "raadhuis", "bibliotheek", "sporthal",
                               "voetbal", "kermis", "molen", "fietspad", "theater"}) {
        // With &= the save on the right always runs, also after an earlier failure; a
        // short-circuiting && would skip the remaining pictures.
        ok &= save(scene(name, 160, 134), dir, name + "-k.jpg");  // the row's 80 x 67 frame at twice the size
        ok &= save(scene(name, 640, 360), dir, name + "-g.jpg");
    }
    // This is exactly half the scene's size, so nothing is cropped.
    QImage ghb = scene("kermis", 320, 180);
    {
        // The painter lives only in this block, so that painting has ended before the image is
        // saved.
        QPainter p(&ghb);
        // The headline sits in the top band: the slider's pause button and dots cover the bottom one.
        p.fillRect(QRectF(0, 0, 320, 44), QColor(0x0E, 0x4D, 0x7A, 220));
        p.setPen(Qt::white);
        // The text and the box of 296 x 44 must be the same here as in drawText below, or the
        // chosen size no longer fits.
        p.setFont(fitted("Kermis Vevuzu: vrijdag open!", QSizeF(296, 44), 22));
        p.drawText(QRectF(12, 0, 296, 44), Qt::AlignCenter, "Kermis Vevuzu: vrijdag open!");
    }
    ok &= save(ghb, dir, "ghb-kermis.jpg");
    ok &= save(banner("Bakkerij Van der Zand", "Vers brood, elke dag vanaf 7 uur", paperBlue, Qt::white), dir,
               "ban-bakkerij.png");
    ok &= save(banner("Fietsenmaker De Spaak", "Verhuur en reparatie aan de Stationsweg", sand, ink), dir,
               "ban-fietsen.png");
    ok &= save(banner("Makelaardij Duinzicht", "Wonen aan de kust van Vevuzu", deepBlue, Qt::white), dir,
               "ban-makelaar.png");
    ok &= save(banner("Strandpaviljoen De Golf", "Lunch en diner met uitzicht op zee", seaBlue, Qt::white),
               dir, "ban-strandpaviljoen.png");
    ok &= save(banner("Garage Zeewind", "APK en onderhoud, gratis haal- en brengservice",
                      QColor(0xF4, 0xF4, 0xF2), ink),
               dir, "ban-garage.png");
    ok &= save(banner("Bloemenhuis Helmgras", "Boeketten bezorgd in heel Vevuzu", grass, Qt::white), dir,
               "ban-bloemen.png");
    // Each pair is a product and its badge text. QString reads these literals as UTF-8, which the
    // euro sign depends on.
    const QString offers[][2] = {{"Twee broden", "1+1"},         {"Fietsverhuur per dag", "-25%"},
                                 {"Lunch voor twee", "-20%"},    {"APK-keuring", "€25"},
                                 {"Boeket van de week", "-30%"}, {"Gratis waardebepaling", "0,-"}};
    // The hues step by 55 up to 275. fromHsv takes at most 359, so an eighth offer, at 385, would
    // need a smaller step.
    for (int i = 0; i < 6; ++i)
        ok &= save(offer(offers[i][0], offers[i][1], i * 55), dir, QString("aanb-%1.jpg").arg(i + 1));
    const char* initials[] = {"AV", "PS", "MD", "KH", "SZ", "JV"};
    // The last hue is 300; a seventh reader would get 360, which is outside the range of fromHsv.
    for (int i = 0; i < 6; ++i)
        ok &= save(avatar(initials[i], i * 60), dir, QString("avatar-%1.png").arg(i + 1));
    ok &= save(avatar("ZV", 205), dir, "avatar-lezer.png");
    ok &= save(radar(), dir, "radar.png");
    // One picture for every code of the forecast service, for the server's replies and the app.
    for (const auto& c : kWeatherCodes) {
        // Drawn once and saved under both names, such as weer-113.png and p113.png, so the server
        // and the app show the same picture.
        const QImage icon = weatherIcon(c.sky);
        ok &= save(icon, dir, QString("weer-%1.png").arg(c.code));
        // Without this check an empty folder name would turn the path into /p113.png, in the root
        // of the file system.
        if (!appPictures.isEmpty()) ok &= save(icon, appPictures, QString("p%1.png").arg(c.code));
    }
    return ok ? 0 : 1;
}
