/*
 * Moves a strip of pictures with the finger and lets it come to rest on one of them, with a title
 * bar that drops away during the drag. A press (picvast) notes where strip and finger are and
 * hooks up a per-frame follow (loop) and a release (piclos). The release asks stripRelease for a
 * move, and a slide that runs to its end brings the title back and calls perpic_. picteller_ and
 * bpunt_ change together, so both describe the same picture.
 */
#include "news/big_slider.h"

#include "news/strip_drag.h"
#include "news/turned_view.h"
#include "stage/text_field.h"
#include "stage/touch.h"

namespace news {

namespace {
constexpr double kSlideSeconds = 0.5;
constexpr StripRule kRule{350, 20};
constexpr double kBeyondEnds = 0.2;
constexpr double kTitleMargin = 16;
constexpr double kTitleBar = 60;
constexpr double kTitleArrow = 36;  // room at the right for the arrow that says the title opens
}  // namespace

grootslider::grootslider(stage::Stage& stage, stage::Node::Ptr view, double schermhoog,
                         const std::vector<Binnenpic>& binnen, std::function<void()> perpic,
                         std::function<void(int)> open)
    : stage_(stage),
      view_(std::move(view)),
      pics_(view_->child("pic_mc")),
      titel_(view_->child("titel")),
      binnen_(binnen),
      perpic_(std::move(perpic)),
      open_(std::move(open)) {
    if (auto a = view_->child("achter")) a->setWidth(schermhoog);
    if (auto b = titel_->child("balk")) b->setWidth(schermhoog);
    // The text keeps a margin on both sides and leaves the arrow its room: at a width of 480 that
    // is 480 - 32 - 36 = 412.
    if (auto t = titel_->childAs<stage::TextField>("titel_txt"))
        t->setWidth(schermhoog - 2 * kTitleMargin - kTitleArrow);
    if (auto p = titel_->child("pijl")) p->setX(schermhoog - kTitleMargin - kTitleArrow / 2);
    if (auto t = view_->child("tekstje")) t->setX(schermhoog / 2 - t->width() / 2);
    titel_->setY(kTitleHidden);

    // As it is first shown.
    picteller_ = 1;
    qpics_ = 1;
    pbreed_ = schermhoog;
    // The strip's x in the artwork is the rest position of picture 1; later rest positions are
    // counted from it in steps of pbreed_.
    bpunt_ = pics_->x();
    drukop();
    titelTap_ = titel_->released().connect([this](const stage::TouchEvent&) { naarartikel(); });
    titelPress_ = titel_->pressed().connect([this](const stage::TouchEvent&) { drukneer(); });
    // Listens for a release anywhere, as a finger that slid off the title before lifting must
    // clear the highlight too.
    titelLift_ = stage_.touch().releasedAnywhere().connect([this](const stage::TouchEvent&) { drukop(); });
}

grootslider::~grootslider() {
    stage_.tweens().stopAll(*pics_);
    stage_.tweens().stopAll(*titel_);
}

double grootslider::fingerX() const {
    // Measured in the view and not in the strip: the strip moves with the finger, so its own
    // coordinates would shift during the drag.
    return view_->globalToLocal(stage_.touch().finger()).x;
}

void grootslider::init() {
    press_ = pics_->pressed().connect([this](const stage::TouchEvent&) { picvast(); });
}

void grootslider::starttitel() {
    // picteller_ counts from 1, the vector from 0. A value outside the list, even a negative one
    // after the cast, fails the size test.
    const auto n = static_cast<std::size_t>(picteller_ - 1);
    if (auto t = titel_->childAs<stage::TextField>("titel_txt"); t && n < binnen_.size()) {
        t->setText(binnen_[n].binnentitel);
        // One line or two, the title sits in the middle of the bar.
        t->setY((kTitleBar - t->textSize().height) / 2 - stage::TextField::kGutter);
    }
    stage_.tweens().to(titel_, stage::Prop::Y, kTitleShown, kSlideSeconds, stage::Ease::StrongOut);
}

void grootslider::starttitel2() {
    starttitel();
    if (perpic_) perpic_();
}

void grootslider::eindtitel() {
    stage_.tweens().to(titel_, stage::Prop::Y, kTitleHidden, kSlideSeconds, stage::Ease::StrongOut);
}

void grootslider::picvast() {
    // A slide still under way stops where it is; the finger takes over from there.
    stage_.tweens().stopAll(*pics_);
    starttimer_ = stage_.now();
    // Read after the tweens stop, so it may lie between two pictures; bpunt_ already holds the
    // rest position that the halted slide was going to.
    picsX_ = pics_->x();
    muis_ = fingerX();
    eindtitel();
    frame_ = stage_.scheduler().onFrame([this] { loop(); });
    lift_ = stage_.touch().releasedAnywhere().connect([this](const stage::TouchEvent&) { piclos(); });
}

void grootslider::loop() {
    // Placed from the press position and the whole distance since then, not by adding up steps, so
    // a missed frame loses no movement.
    pics_->setX(stripFollow(picsX_, fingerX() - muis_, pbreed_, qpics_, kBeyondEnds));
}

void grootslider::slideTo(double x) {
    stage_.tweens().to(pics_, stage::Prop::X, x, kSlideSeconds, stage::Ease::StrongOut,
                       leven_.guard([this] { starttitel2(); }));
}

void grootslider::piclos() {
    stoptimer_ = stage_.now();
    loop();  // where the finger lifted
    frame_.disconnect();
    lift_.disconnect();
    const StripMove move = stripRelease(kRule, {stoptimer_ - starttimer_, pics_->x() - picsX_, pics_->x(),
                                                bpunt_, pbreed_, picteller_, qpics_});
    switch (move) {
        case StripMove::Next:
            // With pictures 480 wide and the first resting at 0, going to the second slides to
            // -480, sets bpunt_ to -480 and picteller_ to 2.
            slideTo(bpunt_ - pbreed_);
            bpunt_ -= pbreed_;
            ++picteller_;
            break;
        case StripMove::Previous:
            slideTo(bpunt_ + pbreed_);
            bpunt_ += pbreed_;
            --picteller_;
            break;
        case StripMove::Back:
            slideTo(bpunt_);
            break;
        case StripMove::Stay:
            break;
    }
}

void grootslider::naarartikel() {
    // After a tap the strip can't be dragged and the title can't be tapped again. init() connects
    // only the press on the strip; the title's connections are made in the constructor.
    press_.disconnect();
    frame_.disconnect();
    lift_.disconnect();
    titelTap_.disconnect();
    titelPress_.disconnect();
    const auto n = static_cast<std::size_t>(picteller_ - 1);
    if (n < binnen_.size() && open_) open_(binnen_[n].binnenteller);
}

void grootslider::drukneer() {
    if (auto k = titel_->find("balk.klik")) k->setVisible(true);
}

void grootslider::drukop() {
    if (auto k = titel_->find("balk.klik")) k->setVisible(false);
}

}  // namespace news
