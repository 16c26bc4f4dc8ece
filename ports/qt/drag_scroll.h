#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QPointF>
#include <memory>

namespace qtport {

// A finger's drag on a page, for the mouse: a press that moves scrolls the page (by wheel steps as
// long as the distance moved) instead of selecting text; a press that does not move is a click,
// given to the page when it is released.
class DragScroll final : public QObject {
  public:
    explicit DragScroll(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* e) override;

    static constexpr double kSlopPx = 8;  // a hand's tremble: still a click

  private:
    std::unique_ptr<QMouseEvent> press_;
    QPointF last_;
    bool dragging_ = false;
    bool replaying_ = false;
};

}  // namespace qtport
