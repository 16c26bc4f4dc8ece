// Draws the app's icon as a PNG of the given size: the paper-blue tile of the top bar, the white
// folded newspaper of its front-page button, and the sand line of the splash under it.
// Usage: zandvoeter-make-icon SIZE FILE.png
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr QRgb paperBlue = 0xFF0E4D7A;
constexpr QRgb deepBlue = 0xFF0A3656;
constexpr QRgb sand = 0xFFE9C46A;

// Everything in units of a 64-unit square, scaled to the size asked for.
QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(paperBlue));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The newspaper: a white sheet with its top-right corner folded down.
    QPainterPath sheet;
    sheet.moveTo(15, 13);
    sheet.lineTo(41, 13);
    sheet.lineTo(49, 21);
    sheet.lineTo(49, 45);
    sheet.lineTo(15, 45);
    sheet.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(41, 13);
    fold.lineTo(41, 21);
    fold.lineTo(49, 21);
    fold.closeSubpath();
    p.setBrush(QColor(0xE3, 0xE3, 0xE3));
    p.drawPath(fold);

    // Its headline and columns in deep blue.
    p.setBrush(QColor::fromRgba(deepBlue));
    p.drawRect(QRectF(19, 18, 18, 4));
    p.drawRect(QRectF(19, 26, 12, 12));
    for (double y : {26.0, 30.0, 34.0}) p.drawRect(QRectF(34, y, 11, 2));

    p.setBrush(QColor::fromRgba(sand));
    p.drawRoundedRect(QRectF(15, 50, 34, 3), 1.5, 1.5);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE FILE.png\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "SIZE must be from 16 to 1024\n");
        return 2;
    }
    if (!draw(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
