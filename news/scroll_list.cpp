#include "news/scroll_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "news/finger.h"
#include "shell/appbasis.h"

namespace news {

namespace {
constexpr const char* kPullText = "Trek omlaag om te verversen...";
constexpr const char* kReleaseText = "laat los om te verversen...";
}  // namespace

ScrollList::ScrollList(shell::appbasis& root, stage::Node::Ptr list, stage::Node::Ptr indi)
    : root_(root),
      list_(std::move(list)),
      indi_(std::move(indi)),
      ververs_(list_->childAs<stage::TextField>("ververs_txt")),
      bijgewerkt_(list_->childAs<stage::TextField>("bijgewerkt_txt")),
      statisch_(list_->child("statisch_txt")),
      stilcheck_(root.stage().scheduler(), 40),
      keuscheck_(root.stage().scheduler(), 1),
      eenklik_(root.stage().scheduler(), 700),
      rijcheck_(root, [this] { return beweegt; }) {
    stilTick_ = stilcheck_.ticked().connect([this] { checkenF(); });
    keusTick_ = keuscheck_.ticked().connect([this] { interkiesF(); });
    stage::Access access = list_->access();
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
    return root_.stage().now();
}

stage::Point ScrollList::finger() {
    return fingerOnCanvas(root_);
}

void ScrollList::toonBijgewerkt(std::string tijd) {
    HPbijgewerkt_ = std::move(tijd);
    if (bijgewerkt_) bijgewerkt_->setText(HPbijgewerkt_);
}

void ScrollList::arm() {
    if (armed_) return;
    armed_ = true;
    lastFrame_.reset();
    frame_ = root_.stage().scheduler().onFrame([this] { verversFrame(); }, [this] { return wantsFrame(); });
    press_ = list_->pressed().connect([this](const auto&) { vastF(); });
}

void ScrollList::disarm() {
    if (!armed_) return;
    armed_ = false;
    frame_.disconnect();
    press_.disconnect();
    // A tap that opens something detaches the list before the release reaches it.
    if (stilcheck_.running() || keuscheck_.running() || houvast) endPress();
}

// Measured from the list's own top, where the first row lies: the pull-to-refresh texts above it
// are no part of what scrolls into view.
double ScrollList::extent() const {
    const stage::Rect b = list_->localBounds();
    return b.empty() ? 0 : b.bottom();
}

// A list shorter than the area below the top bar rests at the top, not lower.
double ScrollList::bottomBound() const {
    return std::min(root_.canvas().schermhoog - extent(), kRest);
}

void ScrollList::showRange(const stage::Rect& r) {
    if (houvast) return;  // a finger holds the list
    const double y = list_->y();
    double target = y;
    if (y + r.bottom() > root_.canvas().schermhoog) target = root_.canvas().schermhoog - r.bottom();
    if (target + r.y < kRest) target = kRest - r.y;
    // The bottom bound leaves the last rows below the screen; a reader must reach them too.
    const double lowest = std::min(bottomBound(), root_.canvas().schermhoog - r.bottom());
    target = std::clamp(target, std::min(lowest, kRest), kRest);
    if (target == y) return;
    const bool gliding = beweegt;
    root_.stage().tweens().stopAll(*list_);
    list_->setY(target);
    placeIndicator();
    if (gliding) indiUit();  // the glide's own end will not come
}

void ScrollList::indicatorHeight() {
    const double h = extent();
    if (h <= 0 || !indi_) return;
    const double area = root_.canvas().schermhoog - kRest;
    indi_->setHeight(area / h * area);
}

void ScrollList::placeIndicator() {
    const double h = extent();
    if (h <= 0 || !indi_) return;
    indi_->setY(kRest - (list_->y() - kRest) / h * (root_.canvas().schermhoog - kRest));
}

void ScrollList::fadeIndicator(double alpha) {
    if (indi_) root_.stage().tweens().to(indi_, stage::Prop::Alpha, alpha, 0.5);
}

void ScrollList::showTexts(bool all, bool visible) {
    if (ververs_) ververs_->setVisible(visible);
    if (bijgewerkt_) bijgewerkt_->setVisible(visible);
    if (all && statisch_) statisch_->setVisible(visible);
}

void ScrollList::vastF() {
    indicatorHeight();
    staatstil = "ja";
    showTexts(true, true);

    const auto f = finger();
    startpos = prevY = f.y;
    startX = f.x;
    starttijd = now();
    slB = lijstY = list_->y();
    muis = vingerY = f.y;

    root_.stage().tweens().stopAll(*list_);
    stilcheck_.reset();
    stilcheck_.start();
    lift_ = root_.stage().touch().releasedAnywhere().connect([this](const auto&) { fingerUp(); });

    if (sliderPressed && sliderPressed()) {
        houvast = false;
        keuscheck_.reset();
        keuscheck_.start();
    } else {
        houvast = true;
        fadeIndicator(1);
        root_.setGebaar(state::Gebaar::lijst);
    }
    if (onMotionStart) onMotionStart();
}

ScrollList::FrameInputs ScrollList::frameInputs() const {
    return {list_->revision(),         list_->y(), list_->scaleX(), list_->scaleY(), list_->rotation(),
            root_.canvas().schermhoog, ververswens};
}

bool ScrollList::wantsFrame() const {
    return houvast || !lastFrame_ || *lastFrame_ != frameInputs();
}

void ScrollList::verversFrame() {
    lastFrame_ = frameInputs();
    if (houvast) {
        if (!lift_.connected()) {
            lift_ = root_.stage().touch().releasedAnywhere().connect([this](const auto&) { fingerUp(); });
        }
        const double fy = finger().y;
        // Against the press position, not the previous frame.
        if (fy > prevY) {
            richting = "neer";
        } else if (fy < prevY) {
            richting = "op";
        }
        if (richting != vorigrichting) {
            startpos = fy;
            slB = list_->y();
            starttijd = now();
        }
        vorigrichting = richting;

        double d = fy - muis;
        const int zone = lijstY + d > kRest ? 1 : (lijstY + d < bottomBound() ? 2 : 3);
        if (zone != sleepoptie) {
            sleepoptie = zone;
            muis = fy;
            lijstY = list_->y();
            d = 0;
        }
        list_->setY(lijstY + (zone == 3 ? d : d * kBeyondEnds));
    }
    placeIndicator();
    refreshText();
}

void ScrollList::refreshText() {
    const double y = list_->y();
    if (y > kRefreshAt && ververswens == "nee") {
        if (ververs_) ververs_->setText(kReleaseText);
        ververswens = "ja";
    } else if (y <= kRefreshAt && ververswens == "ja") {
        if (ververs_) ververs_->setText(kPullText);
        ververswens = "nee";
    }
}

void ScrollList::checkenF() {
    const double fy = finger().y;
    const double d = fy - vingerY;
    staatstil = (-kStill < d && d < kStill) ? "ja" : "nee";
    vingerY = fy;
}

void ScrollList::interkiesF() {
    const auto f = finger();
    const double across = std::abs(f.x - startX);
    const double along = std::abs(f.y - startpos);
    if (across > along) {
        root_.setGebaar(state::Gebaar::slider);
        houvast = false;
        keuscheck_.stop();
    } else if (along > across) {
        houvast = true;
        root_.setGebaar(state::Gebaar::lijst);
        fadeIndicator(1);
        keuscheck_.stop();
    }
}

void ScrollList::fingerUp() {
    if (houvast) {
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
    houvast = false;
    indiUit();
}

void ScrollList::losF() {
    stilcheck_.stop();
    keuscheck_.stop();
    lift_.disconnect();

    const double fy = finger().y;
    double distance = std::abs(fy - startpos);
    if (richting == "op") distance = -distance;
    const double t = now() - starttijd;
    const double s = list_->y() - slB;
    if (t < kFrameMs && std::abs(s) > kQuickTravel) {
        staatstil = "nee";
        if (distance == 0) distance = s;
    }
    // Released in the very millisecond of the press or the turn: no speed to glide with.
    if (t <= 0) staatstil = "ja";
    const double g = t > 0 ? distance * (kFrameMs / t) * 4 : 0;

    if (ververswens == "ja") {
        toonBijgewerkt(root_.getTime());
        if (onRefresh) onRefresh();
    }

    houvast = false;
    auto& tweens = root_.stage().tweens();
    if (sleepoptie == 1) {
        tweens.to(list_, stage::Prop::Y, kRest, 0.5, stage::Ease::StrongOut, [this] { Tcompleet(); });
    } else if (sleepoptie == 2) {
        tweens.to(list_, stage::Prop::Y, bottomBound(), 0.5, stage::Ease::StrongOut, [this] { Tcompleet(); });
    } else if (staatstil == "nee") {
        glide(g);
    } else {
        indiUit();
        root_.setGebaar(state::Gebaar::los);
        showTexts(true, false);
    }
}

void ScrollList::glide(double g) {
    auto& tweens = root_.stage().tweens();
    const double y = list_->y();
    beweegt = true;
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

void ScrollList::doeding() {
    showTexts(false, false);
    root_.setGebaar(state::Gebaar::los);
    root_.stage().tweens().to(list_, stage::Prop::Y, kRest, 0.5, stage::Ease::StrongInOut,
                              leven_.guard([this] { Tcompleet(); }));
}

void ScrollList::doeding2() {
    showTexts(false, false);
    root_.setGebaar(state::Gebaar::los);
    root_.stage().tweens().to(list_, stage::Prop::Y, bottomBound(), 0.5, stage::Ease::StrongInOut,
                              leven_.guard([this] { Tcompleet(); }));
}

void ScrollList::Tcompleet() {
    indiUit();
}

void ScrollList::indiUit() {
    beweegt = false;
    fadeIndicator(0);
    root_.setGebaar(state::Gebaar::los);
    if (onMotionEnd) onMotionEnd();
}

}  // namespace news
