/*
 * Turns a finger's drag on the list into scrolling, a glide, a bounce at an end or a refresh.
 * vastF() records the press; if the slider may claim it, interkiesF() first compares sideways with
 * lengthwise travel. While houvast_ is set, verversFrame() moves the list and notes direction and
 * zone, from which losF() picks a snap back, a glide or a stop. Glides past an end return through
 * doeding() or doeding2(), and indiUit() closes the movement. Presses and frames arrive only
 * between arm() and disarm().
 */
#include "news/scroll_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "news/pane.h"

namespace news {

using state::kRest;

namespace {
constexpr const char* kPullText = "Trek omlaag om te verversen...";
constexpr const char* kReleaseText = "laat los om te verversen...";
}  // namespace

ScrollList::ScrollList(stage::Stage& stage, Finger finger, const state::Canvas& canvas,
                       state::NavigatieOps& nav, ScrollListHost& host, stage::Node::Ptr list,
                       stage::Node::Ptr indi)
    : stage_(stage),
      finger_(finger),
      canvas_(canvas),
      nav_(nav),
      host_(host),
      list_(std::move(list)),
      indi_(std::move(indi)),
      ververs_(list_->childAs<stage::TextField>("ververs_txt")),
      bijgewerkt_(list_->childAs<stage::TextField>("bijgewerkt_txt")),
      statisch_(list_->child("statisch_txt")),
      stilcheck_(stage.scheduler(), 40),
      keuscheck_(stage.scheduler(), 1),
      eenklik_(stage.scheduler(), 700),
      rijcheck_(stage, finger, nav, [this] { return beweegt_; }) {
    stilTick_ = stilcheck_.ticked().connect([this] { checkenF(); });
    keusTick_ = keuscheck_.ticked().connect([this] { interkiesF(); });
    stage::Access access = list_->access();
    // The list's other access settings are kept. The destructor takes this callback out again,
    // because it holds this and the node can outlive the object.
    access.scrollIntoView = [this](const stage::Rect& r) { showRange(r); };
    list_->setAccess(std::move(access));
}

ScrollList::~ScrollList() {
    stage::Access access = list_->access();
    access.scrollIntoView = nullptr;
    list_->setAccess(std::move(access));
    lift_.disconnect();
}

double ScrollList::now() const {
    return stage_.now();
}

void ScrollList::toonBijgewerkt(std::string tijd) {
    HPbijgewerkt_ = std::move(tijd);
    if (bijgewerkt_) bijgewerkt_->setText(HPbijgewerkt_);
}

void ScrollList::stopGlide() {
    stage_.tweens().stopAll(*list_);
}

void ScrollList::moveTo(double y) {
    list_->setY(y);
}

void ScrollList::place(double x, double y) {
    list_->setPos(x, y);
}

void ScrollList::showPane(const char* name, bool show) {
    toonVlak(list_->child(name).get(), show);
}

void ScrollList::paneToTop(const char* name) {
    if (auto p = list_->child(name)) p->setY(0);
}

void ScrollList::returnToKept() {
    list_->setY(vorigSchermY_.value_or(kRest));
}

void ScrollList::underArticle(bool frontPageToo) {
    if (frontPageToo) showPane("voorpagina_mc", false);
    if (list_->y() > kRest) list_->setY(kRest);
    showPane("categorie_mc", false);
    resume();
}

void ScrollList::resume() {
    indicatorHeight();
    if (indi_) indi_->setAlpha(0);
    arm();
    rest();
}

void ScrollList::arm() {
    if (armed_) return;
    armed_ = true;
    // Without a last frame wantsFrame() is true, so the indicator and the texts are brought up to
    // date once even if nothing moves.
    lastFrame_.reset();
    frame_ = stage_.scheduler().onFrame([this] { verversFrame(); }, [this] { return wantsFrame(); });
    press_ = list_->pressed().connect([this](const auto&) { vastF(); });
}

void ScrollList::disarm() {
    if (!armed_) return;
    armed_ = false;
    frame_.disconnect();
    press_.disconnect();
    // A tap that opens something detaches the list before the release reaches it.
    if (stilcheck_.running() || keuscheck_.running() || houvast_) endPress();
}

// Measured from the list's own top, where the first row lies: the pull-to-refresh texts above it
// are no part of what scrolls into view.
double ScrollList::extent() const {
    const stage::Rect b = list_->localBounds();
    return b.empty() ? 0 : b.bottom();
}

// A list shorter than the area below the top bar rests at the top, not lower.
double ScrollList::bottomBound() const {
    return std::min(canvas_.schermhoog - extent(), kRest);
}

void ScrollList::showRange(const stage::Rect& r) {
    if (houvast_) return;  // a finger holds the list
    const double y = list_->y();
    double target = y;
    // The bottom edge is brought in first and the top edge second, so a range taller than the area
    // shows its start. With schermhoog 500, kRest 50 and y 50, a range from 600 to 660 gives 500 -
    // 660 = -160; its top then lies at 440, already below kRest.
    if (y + r.bottom() > canvas_.schermhoog) target = canvas_.schermhoog - r.bottom();
    if (target + r.y < kRest) target = kRest - r.y;
    // The bottom bound leaves the last rows below the screen; a reader must reach them too.
    const double lowest = std::min(bottomBound(), canvas_.schermhoog - r.bottom());
    target = std::clamp(target, std::min(lowest, kRest), kRest);
    if (target == y) return;
    const bool gliding = beweegt_;
    stage_.tweens().stopAll(*list_);
    list_->setY(target);
    placeIndicator();
    if (gliding) indiUit();  // the glide's own end will not come
}

void ScrollList::indicatorHeight() {
    const double h = extent();
    if (h <= 0 || !indi_) return;
    const double area = canvas_.schermhoog - kRest;
    // The bar takes the same share of the area as the area does of the content: area 400 and
    // extent 1600 give 400 / 1600 * 400 = 100.
    indi_->setHeight(area / h * area);
}

void ScrollList::placeIndicator() {
    const double h = extent();
    if (h <= 0 || !indi_) return;
    // For area 400 and extent 1600, a list scrolled 1200 to its end puts the bar 1200 / 1600 * 400
    // = 300 below kRest, where its height of 100 just fills the area.
    indi_->setY(kRest - (list_->y() - kRest) / h * (canvas_.schermhoog - kRest));
}

void ScrollList::fadeIndicator(double alpha) {
    if (indi_) stage_.tweens().to(indi_, stage::Prop::Alpha, alpha, 0.5);
}

void ScrollList::showTexts(bool all, bool visible) {
    if (ververs_) ververs_->setVisible(visible);
    if (bijgewerkt_) bijgewerkt_->setVisible(visible);
    if (all && statisch_) statisch_->setVisible(visible);
}

void ScrollList::vastF() {
    indicatorHeight();
    staatstil_ = "ja";
    showTexts(true, true);

    const auto f = finger();
    // startpos_, slB_ and starttijd_ start anew at each turn and give the release speed; muis_ and
    // lijstY_ start anew at each zone and give the list's position.
    startpos_ = prevY_ = f.y;
    startX_ = f.x;
    starttijd_ = now();
    slB_ = lijstY_ = list_->y();
    muis_ = vingerY_ = f.y;

    stage_.tweens().stopAll(*list_);
    stilcheck_.reset();
    stilcheck_.start();
    lift_ = stage_.touch().releasedAnywhere().connect([this](const auto&) { fingerUp(); });

    // A true picsleep() leaves the press undecided: keuscheck_ ticks until interkiesF() gives it
    // to the list or the slider.
    if (slider_ && slider_->picsleep()) {
        houvast_ = false;
        keuscheck_.reset();
        keuscheck_.start();
    } else {
        houvast_ = true;
        fadeIndicator(1);
        nav_.setGebaar(state::Gebaar::lijst);
    }
    if (slider_) slider_->listMoving(true);
}

ScrollList::FrameInputs ScrollList::frameInputs() const {
    return {list_->revision(), list_->y(),         list_->scaleX(), list_->scaleY(),
            list_->rotation(), canvas_.schermhoog, ververswens_};
}

bool ScrollList::wantsFrame() const {
    return houvast_ || !lastFrame_ || *lastFrame_ != frameInputs();
}

void ScrollList::verversFrame() {
    lastFrame_ = frameInputs();
    if (houvast_) {
        if (!lift_.connected()) {
            lift_ = stage_.touch().releasedAnywhere().connect([this](const auto&) { fingerUp(); });
        }
        const double fy = finger().y;
        // Against the press position, not the previous frame.
        if (fy > prevY_) {
            richting_ = "neer";
        } else if (fy < prevY_) {
            richting_ = "op";
        }
        // prevY_ stays at the press, so the direction turns only when the finger crosses that
        // point. Speed is then measured from the turn; otherwise the time spent going the other
        // way would slow the glide.
        if (richting_ != vorigrichting_) {
            startpos_ = fy;
            slB_ = list_->y();
            starttijd_ = now();
        }
        vorigrichting_ = richting_;

        double d = fy - muis_;
        // Zone 1 is past the top, 2 past the bottom, 3 between. A new zone has another factor, so
        // finger and list are measured anew from here, or the list would jump. From zone 3 at
        // kRest, a finger 10 lower only switches to zone 1; the next 10 move the list 10 *
        // kBeyondEnds.
        const int zone = lijstY_ + d > kRest ? 1 : (lijstY_ + d < bottomBound() ? 2 : 3);
        if (zone != sleepoptie_) {
            sleepoptie_ = zone;
            muis_ = fy;
            lijstY_ = list_->y();
            d = 0;
        }
        list_->setY(lijstY_ + (zone == 3 ? d : d * kBeyondEnds));
    }
    placeIndicator();
    refreshText();
}

void ScrollList::refreshText() {
    const double y = list_->y();
    // Text and wish change only on crossing kRefreshAt, and dragging back up before the release
    // withdraws the refresh.
    if (y > kRefreshAt && ververswens_ == "nee") {
        if (ververs_) ververs_->setText(kReleaseText);
        ververswens_ = "ja";
    } else if (y <= kRefreshAt && ververswens_ == "ja") {
        if (ververs_) ververs_->setText(kPullText);
        ververswens_ = "nee";
    }
}

void ScrollList::checkenF() {
    const double fy = finger().y;
    const double d = fy - vingerY_;
    // Compared with the previous tick, so a finger that drags far but pauses before lifting counts
    // as still.
    staatstil_ = (-kStill < d && d < kStill) ? "ja" : "nee";
    vingerY_ = fy;
}

void ScrollList::interkiesF() {
    const auto f = finger();
    const double across = std::abs(f.x - startX_);
    const double along = std::abs(f.y - startpos_);
    // Equal distances, such as none at all yet, decide nothing: keuscheck_ runs on and asks again
    // at its next tick.
    if (across > along) {
        nav_.setGebaar(state::Gebaar::slider);
        houvast_ = false;
        keuscheck_.stop();
    } else if (along > across) {
        houvast_ = true;
        nav_.setGebaar(state::Gebaar::lijst);
        fadeIndicator(1);
        keuscheck_.stop();
    }
}

void ScrollList::fingerUp() {
    if (houvast_) {
        losF();
        return;
    }
    // The slider had the finger, or nobody did: the list only tidies up.
    endPress();
}

void ScrollList::endPress() {
    stilcheck_.stop();
    keuscheck_.stop();
    lift_.disconnect();
    houvast_ = false;
    indiUit();
}

void ScrollList::losF() {
    stilcheck_.stop();
    keuscheck_.stop();
    lift_.disconnect();

    const double fy = finger().y;
    double distance = std::abs(fy - startpos_);
    if (richting_ == "op") distance = -distance;
    const double t = now() - starttijd_;
    const double s = list_->y() - slB_;
    // A flick can be over before stilcheck_ has ticked, with staatstil_ still "ja" from the press.
    // The list's own travel then shows the movement and replaces a distance of 0.
    if (t < kFrameMs && std::abs(s) > kQuickTravel) {
        staatstil_ = "nee";
        if (distance == 0) distance = s;
    }
    // Released in the very millisecond of the press or the turn: no speed to glide with.
    if (t <= 0) staatstil_ = "ja";
    // Four frames at the average speed since the press or the last turn: 120 up in 10 * kFrameMs
    // gives -120 * 0.1 * 4 = -48.
    const double g = t > 0 ? distance * (kFrameMs / t) * 4 : 0;

    if (ververswens_ == "ja") {
        toonBijgewerkt(host_.getTime());
        host_.verversnu();
    }

    houvast_ = false;
    auto& tweens = stage_.tweens();
    if (sleepoptie_ == 1) {
        tweens.to(list_, stage::Prop::Y, kRest, 0.5, stage::Ease::StrongOut, [this] { Tcompleet(); });
    } else if (sleepoptie_ == 2) {
        tweens.to(list_, stage::Prop::Y, bottomBound(), 0.5, stage::Ease::StrongOut, [this] { Tcompleet(); });
    } else if (staatstil_ == "nee") {
        glide(g);
    } else {
        indiUit();
        nav_.setGebaar(state::Gebaar::los);
        showTexts(true, false);
    }
}

void ScrollList::glide(double g) {
    auto& tweens = stage_.tweens();
    const double y = list_->y();
    // Stays set through an overshoot and the way back, until indiUit(); rijcheck_ reads it through
    // the callback from the constructor.
    beweegt_ = true;
    if (y + g > 0) {
        showTexts(true, false);
        tweens.to(list_, stage::Prop::Y, kOvershootTop, 0.5, stage::Ease::QuadOut, [this] { doeding(); });
    } else if (y + g < bottomBound() + kRest) {
        tweens.to(list_, stage::Prop::Y, bottomBound() - kOvershootBottom, 0.5, stage::Ease::QuadOut,
                  [this] { doeding2(); });
    } else {
        tweens.to(list_, stage::Prop::Y, y + g, 1, stage::Ease::StrongOut, [this] { Tcompleet(); });
    }
}

// The gesture is freed here, halfway through the bounce, while beweegt_ and the indicator wait for
// Tcompleet().
void ScrollList::doeding() {
    showTexts(false, false);
    nav_.setGebaar(state::Gebaar::los);
    stage_.tweens().to(list_, stage::Prop::Y, kRest, 0.5, stage::Ease::StrongInOut,
                       leven_.guard([this] { Tcompleet(); }));
}

void ScrollList::doeding2() {
    showTexts(false, false);
    nav_.setGebaar(state::Gebaar::los);
    stage_.tweens().to(list_, stage::Prop::Y, bottomBound(), 0.5, stage::Ease::StrongInOut,
                       leven_.guard([this] { Tcompleet(); }));
}

void ScrollList::Tcompleet() {
    indiUit();
}

void ScrollList::indiUit() {
    beweegt_ = false;
    fadeIndicator(0);
    nav_.setGebaar(state::Gebaar::los);
    if (slider_) slider_->listMoving(false);
}

stage::ScopedConnection ScrollList::naOpenvertraging(std::function<void()> daarna) {
    eenklik_.reset();
    eenklik_.start();
    // The timer repeats; the delay acts at its first tick only.
    return eenklik_.ticked().connect([this, daarna = std::move(daarna), klaar = false]() mutable {
        if (klaar) return;
        klaar = true;
        // Stopped before the call, so that daarna() can start the delay anew without this stop
        // ending it.
        eenklik_.stop();
        daarna();
    });
}

}  // namespace news
