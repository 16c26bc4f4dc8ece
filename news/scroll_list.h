#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "news/finger.h"
#include "news/tap_check.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"
#include "stage/stage.h"
#include "stage/text_field.h"
#include "state/layout.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"

namespace news {

// The slider beside the list, as the list sees it: whether the press began on its pictures, and
// the list starting and stopping to move (the slider hides its timing bar and caches its pictures).
class SliderPeer {
  public:
    [[nodiscard]] virtual bool picsleep() const = 0;
    virtual void listMoving(bool moving) = 0;

  protected:
    ~SliderPeer() = default;
};

// What the list asks of the app around it.
class ScrollListHost {
  public:
    [[nodiscard]] virtual std::string getTime() const = 0;
    // The pull-to-refresh request; the time is already stamped.
    virtual void verversnu() = 0;

  protected:
    ~ScrollListHost() = default;
};

// The vertically scrolling list below the top bar: follows the finger, glides on after a flick with
// an overshoot at its ends, shows the scroll indicator and asks for a refresh when pulled down far
// enough. Presses on the slider's pictures are first given to whichever of the two the finger
// moves along.
class ScrollList {
  public:
    // list: `scrolllijst`, with `ververs_txt`, `bijgewerkt_txt`, `statisch_txt` and `opvulling`.
    ScrollList(stage::Stage& stage, Finger finger, const state::Canvas& canvas, state::NavigatieOps& nav,
               ScrollListHost& host, stage::Node::Ptr list, stage::Node::Ptr indi);
    ~ScrollList();
    ScrollList(const ScrollList&) = delete;
    ScrollList& operator=(const ScrollList&) = delete;

    static constexpr double kRefreshAt = 116.66666655;  // 50 units below the rest
    static constexpr double kBeyondEnds = 0.3;          // share of the finger's move past an end
    static constexpr double kFrameMs = 66.66666666666;  // quick-flick limit and glide scale
    static constexpr double kQuickTravel = 6;           // list travel that makes a quick flick
    static constexpr double kStill = 2;                 // finger move per 40 ms that counts as still
    static constexpr double kOvershootTop = 100;
    static constexpr double kOvershootBottom = 33.33333;  // past the bottom bound

    // The slider on the front page, built after the list: a press on its pictures goes to
    // whichever of the two the finger moves along, and it hides its timing bar while the list moves.
    void attachSlider(SliderPeer& slider) { slider_ = &slider; }

    // Where the list stands. Only the list moves its node; the screens over it ask.
    void stopGlide();
    void moveTo(double y);
    void place(double x, double y);
    [[nodiscard]] double y() const { return list_->y(); }
    // A pane of the list (`voorpagina_mc`, `categorie_mc`, `catkeus_mc`) shown or hidden, or
    // scrolled back to its top.
    void showPane(const char* name, bool show);
    void paneToTop(const char* name);
    // While an article is in front the list keeps where it stood; it stands there again when the
    // article goes (at the rest when nothing was kept).
    void keepPosition() { vorigSchermY_ = list_->y(); }
    void forgetPosition() { vorigSchermY_.reset(); }
    void returnToKept();
    // Under an article that has slid in: the panes under it hide, the list comes no lower than
    // the rest and works again.
    void underArticle(bool frontPageToo);
    // After a move: the indicator fits the list's extent and is hidden, and the list works again.
    void resume();

    // Attach and detach the per-frame update and the press handler. Idempotent. Detaching during a
    // press ends it where the list is.
    void arm();
    void disarm();
    [[nodiscard]] bool armed() const { return armed_; }

    void vastF();
    void verversFrame();
    void losF();
    void checkenF();
    void interkiesF();
    void doeding();   // the second leg of the overshoot at the top
    void doeding2();  // the second leg of the overshoot at the bottom
    void Tcompleet();
    void indiUit();

    // The indicator's height for the list's current extent.
    void indicatorHeight();
    // H: the list's scrollable height, from its top to the bottom of its last row or banner; at the
    // bottom bound that bottom meets the bottom of the screen.
    [[nodiscard]] double extent() const;
    // The lowest resting y, never below the rest at the top.
    [[nodiscard]] double bottomBound() const;
    // Moves the list, within its bounds, so that a rectangle of its own coordinates is on the
    // screen below the top bar (a keyboard or screen reader reached a row out of sight).
    void showRange(const stage::Rect& r);

    // The 700 ms between a tap that opens an article and its sliding in: starts the delay anew;
    // `daarna` runs once at its end, unless the returned connection has gone by then.
    [[nodiscard]] stage::ScopedConnection naOpenvertraging(std::function<void()> daarna);
    [[nodiscard]] const stage::Timer& eenklik() const { return eenklik_; }
    // The tap check of rows on the list.
    [[nodiscard]] TapCheck& rijcheck() { return rijcheck_; }
    [[nodiscard]] stage::Node& lijst() { return *list_; }
    // The finger in canvas units.
    [[nodiscard]] stage::Point finger() const { return finger_.onCanvas(); }

    // A finger holds the list.
    [[nodiscard]] bool houvast() const { return houvast_; }
    // "ja" while pulled down far enough to refresh on release.
    [[nodiscard]] const std::string& ververswens() const { return ververswens_; }
    // The list glides after a flick.
    [[nodiscard]] bool beweegt() const { return beweegt_; }
    // The list rests again: a glide an opening cut short is over.
    void rest() { beweegt_ = false; }

    // The time of the last pull reload (of the start, before any), shown above the list.
    void toonBijgewerkt(std::string tijd);
    [[nodiscard]] const std::string& HPbijgewerkt() const { return HPbijgewerkt_; }

  private:
    // What verversFrame reads when no finger holds the list: a frame on the same inputs as the
    // last one changes nothing, so the list asks for frames only while they differ.
    struct FrameInputs {
        std::uint64_t listRevision = 0;
        double y = 0, scaleX = 0, scaleY = 0, rotation = 0, schermhoog = 0;
        std::string ververswens;
        bool operator==(const FrameInputs&) const = default;
    };
    [[nodiscard]] FrameInputs frameInputs() const;
    [[nodiscard]] bool wantsFrame() const;
    void fingerUp();
    void endPress();
    void glide(double g);
    void placeIndicator();
    void refreshText();
    void fadeIndicator(double alpha);
    void showTexts(bool all, bool visible);
    [[nodiscard]] double now() const;

    stage::Stage& stage_;
    Finger finger_;
    const state::Canvas& canvas_;
    state::NavigatieOps& nav_;
    ScrollListHost& host_;
    // Drag state.
    bool houvast_ = false;
    double muis_ = 0;
    double lijstY_ = 0;
    int sleepoptie_ = 3;  // 1 pulled past the top, 2 pushed past the bottom, 3 within bounds
    double startpos_ = 0;
    double starttijd_ = 0;
    double slB_ = 0;
    double startX_ = 0;
    double prevY_ = 0;
    std::string richting_ = "neer";
    std::string vorigrichting_ = "neer";
    std::string staatstil_ = "ja";
    double vingerY_ = 0;
    std::string ververswens_ = "nee";
    bool beweegt_ = false;
    stage::Node::Ptr list_;
    stage::Node::Ptr indi_;
    stage::TextField::Ptr ververs_;
    stage::TextField::Ptr bijgewerkt_;
    std::string HPbijgewerkt_;
    stage::Node::Ptr statisch_;
    stage::Timer stilcheck_;
    stage::Timer keuscheck_;
    stage::Timer eenklik_;
    TapCheck rijcheck_;
    bool armed_ = false;
    std::optional<FrameInputs> lastFrame_;
    stage::ScopedConnection frame_;
    stage::ScopedConnection press_;
    stage::Connection lift_;  // release anywhere, while a finger is down
    stage::ScopedConnection stilTick_;
    stage::ScopedConnection keusTick_;
    SliderPeer* slider_ = nullptr;
    std::optional<double> vorigSchermY_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace news
