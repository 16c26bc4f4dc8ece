#pragma once

#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ports/common/renderer.h"
#include "ports/qt/access_tree.h"
#include "ports/qt/focus_ring.h"
#include "stage/node.h"

class QAccessibleInterface;

namespace qtport {

class QtDevice;

// The display tree as Qt's accessibility objects (and so as AT-SPI, TalkBack or VoiceOver see it),
// and its use by keyboard: Tab and Shift+Tab through what can be tapped, Enter or Space to tap it,
// a focus ring around it, the focus moved to the new screen when the screen changes and back to
// the control that opened a screen when it closes, and alerts read out as they show.
class Accessibility final : public QObject {
  public:
    explicit Accessibility(QtDevice& device);
    ~Accessibility() override;
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // A value that changes when the app goes to another screen.
    void setScreenKey(std::function<std::string()> key) { screenKey_ = std::move(key); }
    // Runs after each event of the app.
    void afterEvent();
    // The ring around the focused node; `renderer` draws what lies under it, to pick its colours.
    void drawFocus(QPainter& p, ports::Renderer& renderer) const;

    [[nodiscard]] AccessTree tree() const;
    [[nodiscard]] QWidget& window() const;
    // The interface of a node, made once and kept while the node lives.
    [[nodiscard]] QAccessibleInterface* interfaceFor(stage::Node* n);
    [[nodiscard]] stage::Node* focusedNode() const;
    // A tap where the node shows, through the same touch routing a finger uses; false when a tap
    // cannot reach it.
    bool activate(stage::Node& n);
    // Gives the keyboard focus to the node (brought into view first); false when it cannot have it.
    bool focus(stage::Node& n);
    // One step through the focus order (forward: Tab, else Shift+Tab).
    void moveFocus(bool forward);
    // Tab went past the last link of a page (Shift+Tab past its first): the focus goes on from the
    // page's place in the focus order. False when the page is not in it.
    bool leaveView(QWidget& view, bool forward);
    // A page's text is ready on the screen: a page that was not there before takes the focus, as on
    // a new screen (a panel with a page can slide in without the screen changing).
    void pageShown(QWidget& view);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // A stop of the focus order: a node of the canvas or a native view above it.
    struct Stop {
        stage::Node* node = nullptr;
        QWidget* view = nullptr;
    };
    struct Entry {
        std::weak_ptr<stage::Node> node;
        unsigned id = 0;
    };
    [[nodiscard]] std::vector<Stop> stops() const;
    [[nodiscard]] int currentStop(const std::vector<Stop>& s) const;
    void focusStop(const Stop& s, bool forward = true);
    void bringIntoView(stage::Node& n);
    void remember(const std::vector<Stop>& s);
    void settle();
    void notifyFocus();
    void purge();
    void announceAlerts();
    [[nodiscard]] const Stop* openerOf(const std::string& screen, const std::vector<Stop>& s) const;
    [[nodiscard]] std::string screenNow() const;

    QtDevice& device_;
    std::function<std::string()> screenKey_;
    std::map<const stage::Node*, Entry> interfaces_;
    std::weak_ptr<stage::Node> focus_;
    std::weak_ptr<stage::Node> announcedFocus_;  // the focus a reader was last told of
    // What the keyboard could reach when the screen last settled: the new screen starts at what is new.
    std::vector<std::weak_ptr<stage::Node>> knownNodes_;
    std::vector<QPointer<QWidget>> knownViews_;
    std::string screen_;
    bool keyboardUsed_ = false;
    QTimer settle_;
    std::vector<const void*> settling_;  // the stops at the last look, while the screen settles
    int settleTries_ = 0;
    QTimer release_;
    QPointF releaseAt_;
    // The control last focused or pressed, and on which screen; what each screen was left from.
    std::weak_ptr<stage::Node> lastUsed_;
    std::string lastUsedOn_;
    bool usedSinceChange_ = false;
    std::map<std::string, std::weak_ptr<stage::Node>> openers_;
    // The alerts showing, with what they said when they were read out.
    std::map<const stage::Node*, std::pair<std::weak_ptr<stage::Node>, std::string>> alerts_;
    struct RingCache {
        std::uint64_t revision = 0;
        QRectF rect;
        std::vector<RingPiece> pieces;
    };
    mutable RingCache ring_;
};

}  // namespace qtport
