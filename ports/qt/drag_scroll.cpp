/*
 * Holds back a left press until later events tell whether it is a drag or a click. A kept press
 * marks the gesture as open; once the pointer has moved far enough, moves become wheel events and
 * the release is swallowed, otherwise the press is sent on just ahead of the release.
 */
#include "ports/qt/drag_scroll.h"

#include <QCoreApplication>
#include <QLineF>
#include <QWheelEvent>
#include <QWidget>

namespace qtport {

bool DragScroll::eventFilter(QObject* watched, QEvent* e) {
    // The press sent again below comes through this filter too and would be held back a second
    // time.
    if (replaying_) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            // Qt's event does not outlive its delivery, so a copy is kept.
            press_.reset(m->clone());
            last_ = m->position();
            dragging_ = false;
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (!press_ || !(m->buttons() & Qt::LeftButton)) return false;
            // last_ stays at the press meanwhile, so the first scroll makes up the distance:
            // pressed at y 100, 105 is swallowed, 110 scrolls by 10.
            if (!dragging_ && QLineF(press_->position(), m->position()).length() < kSlopPx) return true;
            dragging_ = true;
            const QPoint delta = (m->position() - last_).toPoint();
            last_ = m->position();
            if (delta.isNull()) return true;
            // The engine scrolls about half a pixel per unit of wheel angle: the page follows the finger.
            QWheelEvent wheel(m->position(), m->globalPosition(), QPoint(), delta * 2, Qt::NoButton,
                              m->modifiers(), Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &wheel);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton || !press_) return false;
            auto press = std::move(press_);
            if (dragging_) {
                dragging_ = false;
                return true;
            }
            // A click: the press it began with reaches the page now, then this release.
            replaying_ = true;
            QCoreApplication::sendEvent(target, press.get());
            replaying_ = false;
            return false;
        }
        default:
            return false;
    }
}

}  // namespace qtport
