/*
 * Tests whether the damage a stage reports covers what really changed. PartialWindow holds the
 * picture a window would be showing; redraw repaints just the damaged rectangles in it, and
 * differenceFromFull compares it with a full render.
 */
#include "tests/support/redraw_check.h"

#include <QPainter>
#include <QRegion>
#include <cstring>

namespace testing_support {

namespace {

QImage fresh(stage::Stage& stage) {
    ports::Renderer r;
    return r.render(stage.top(), stage.widthPx(), stage.heightPx());
}

}  // namespace

// Damage so far is dropped, as the full picture taken next already contains it.
PartialWindow::PartialWindow(stage::Stage& stage) : stage_(stage) {
    (void)stage_.takeDamage();
    shown_ = fresh(stage_);
}

std::vector<stage::Rect> PartialWindow::redraw() {
    const auto damage = stage_.takeDamage();
    QRegion region;
    for (const auto& r : damage) {
        region += QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                        static_cast<int>(r.height));
    }
    const QImage now = fresh(stage_);
    // Counted against the old picture, before repainting, and also when there is no damage at all.
    missed_ = 0;
    const auto rowBytes = static_cast<std::size_t>(now.bytesPerLine());
    for (int y = 0; y < now.height(); ++y) {
        if (std::memcmp(now.constScanLine(y), shown_.constScanLine(y), rowBytes) == 0) continue;
        for (int x = 0; x < now.width(); ++x) {
            if (now.pixel(x, y) != shown_.pixel(x, y) && !region.contains(QPoint(x, y))) ++missed_;
        }
    }
    if (region.isEmpty()) return damage;
    // Drawn as the window draws, one rectangle of the region at a time; whatever the drawing does,
    // only that rectangle's pixels reach the screen.
    for (const QRect& r : region) {
        QImage drawn = shown_.copy();
        {
            QPainter p(&drawn);
            p.setClipRect(r);
            // Without the white ground, old pixels would show through wherever the stage draws
            // nothing or half transparent.
            p.fillRect(r, Qt::white);
            renderer_.draw(p, stage_.top(), r);
        }
        // QRect's bottom and right are inclusive: top 10 and height 4 give bottom 13.
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) shown_.setPixel(x, y, drawn.pixel(x, y));
        }
    }
    return damage;
}

// Names the first differing pixel, row by row; empty means the pictures match.
std::string PartialWindow::differenceFromFull() const {
    const QImage now = fresh(stage_);
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (now.pixel(x, y) != shown_.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return {};
}

}  // namespace testing_support
