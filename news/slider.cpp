/*
 * Runs a strip of slides that changes on a timer and follows a horizontal drag. The bar tween is
 * the clock: when it completes it moves the strip and starts again, and a press holds it until the
 * release. The count in view (picteller_) and the strip's resting x (bpunt_) change together,
 * while pics_ itself may still be sliding or under a finger. Slides are filled one after another
 * by picture replies, and qpics_ grows with them, which sets how far the strip can go. When the
 * list owns the gesture, the strip neither follows the finger nor opens anything.
 */
#include "news/slider.h"

#include "edition/advert_name.h"
#include "news/banners.h"
#include "news/item_rows.h"
#include "news/picture_cache.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

namespace {
constexpr double kWidth = 320;
constexpr double kHeight = 180;
constexpr double kBarFull = 30;
constexpr double kBarSeconds = 6;
constexpr double kSlideSeconds = 0.5;
// A press shorter than this counts as a swipe once the strip has travelled more than kSwipe units.
constexpr double kQuickMs = 250;
constexpr double kSwipe = 10;
constexpr double kBeyondEnds = 0.2;
constexpr double kDimDot = 0.3;
}  // namespace

Slider::Slider(stage::Stage& stage, const platform::ImageCodec& codec, stage::Library& library,
               PictureCache& pictures, Finger finger, const state::NavigatieOps& nav, SliderHost& host,
               stage::Node::Ptr slider, std::function<void(int)> openItem)
    : stage_(stage),
      codec_(codec),
      library_(library),
      pictures_(pictures),
      finger_(finger),
      nav_(nav),
      host_(host),
      slider_(std::move(slider)),
      pics_(slider_->child("pics")),
      staaf_(slider_->child("indistaaf")),
      openItem_(std::move(openItem)) {
    // indix_ has to be read before veranderq(1), which shifts the dots from that starting x.
    picsX_ = bpunt_ = pics_->x();
    picteller_ = 1;
    if (auto dots = slider_->child("indicator")) indix_ = dots->x();
    veranderq(1);
    picsleep_ = false;
    staaf_->setHeight(0);
    if (auto play = slider_->find("pauze.play_mc")) play->setVisible(false);
    timing_ = stage_.tweens().tween(staaf_, stage::Prop::Height, stage::Ease::QuadOut, 0, kBarFull,
                                    kBarSeconds, leven_.guard([this] { staafcompleet(); }));
    // The clock stands still until startsliderF, so the strip does not move by itself before then.
    timing_->pause();
    for (int s = 1; s <= kSlides; ++s) {
        if (auto t = slide(s)->find("titelbalk")) t->setVisible(false);
    }
    indicatorF();
}

// The picture reply holds a bare `this`, not guarded by leven_, so a request still under way is
// cancelled here.
Slider::~Slider() {
    if (request_) pictures_.cancel(*request_);
}

stage::Node::Ptr Slider::slide(int n) const {
    return pics_->child("s" + std::to_string(n));
}

bool Slider::hasAdvert() const {
    return !host_.editie().GHBad.empty() && host_.editie().GHBad[0].has_value();
}

// May be called again: the bar starts over from zero, but the handlers are connected once. A
// slider the reader paused stays paused, with an empty bar.
void Slider::startsliderF() {
    staaf_->setHeight(0);
    timing_->restart();
    if (pauzeStatus_ == SliderStand::play) timing_->pause();
    if (listening_) return;
    listening_ = true;
    press_ = pics_->pressed().connect([this](const stage::TouchEvent&) { picvast(); });
    if (auto p = slider_->child("pauze")) {
        pause_ = p->released().connect([this](const stage::TouchEvent&) { pauzeF(); });
    }
}

void Slider::veranderq(int n) {
    // A count of 0 is ignored, so qpics_ stays within 1..kSlides even when no slide could be
    // filled.
    if (n < 1 || n > kSlides) return;
    qpics_ = n;
    auto dots = slider_->child("indicator");
    if (!dots) return;
    for (int i = 1; i <= kSlides; ++i) {
        if (auto d = dots->child("i" + std::to_string(i))) d->setVisible(i <= n);
    }
    // Keeps the visible dots centred: half a dot pitch per dot left out.
    dots->setX(indix_ + (kSlides - n) * (dots->localBounds().right() / 10));
}

void Slider::onvoltooid(int n) {
    for (int s = n + 1; s <= kSlides; ++s) {
        if (auto sl = slide(s)) sl->setVisible(false);
    }
    veranderq(n);
}

void Slider::indicatorF() {
    auto dots = slider_->child("indicator");
    if (!dots) return;
    for (int i = 1; i <= kSlides; ++i) {
        if (auto d = dots->child("i" + std::to_string(i))) d->setAlpha(i == picteller_ ? 1 : kDimDot);
    }
}

void Slider::slideTo(double x) {
    stage_.tweens().to(pics_, stage::Prop::X, x, kSlideSeconds, stage::Ease::StrongOut);
}

// bpunt_ takes the new rest at once, not when the tween ends, so a further move counts from the
// target: from slide 2 at -320 the strip heads for -640.
void Slider::next() {
    slideTo(bpunt_ - kWidth);
    bpunt_ -= kWidth;
    ++picteller_;
}

void Slider::previous() {
    slideTo(bpunt_ + kWidth);
    bpunt_ += kWidth;
    --picteller_;
}

void Slider::staafcompleet() {
    // While the list has the gesture the slide stays, but the bar still starts over, so the next
    // change comes a full period later.
    if (nav_.nav().interkeus != state::Gebaar::lijst) {
        if (picteller_ < qpics_) {
            next();
        } else {
            slideTo(0);
            bpunt_ = 0;
            picteller_ = 1;
        }
        indicatorF();
    }
    staaf_->setHeight(0);
    timing_->restart();
}

void Slider::pauzeF() {
    auto pauze = slider_->find("pauze.pauze_mc");
    auto play = slider_->find("pauze.play_mc");
    if (pauzeStatus_ == SliderStand::pauze) {
        timing_->pause();
        pauzeStatus_ = SliderStand::play;
        if (pauze) pauze->setVisible(false);
        if (play) play->setVisible(true);
    } else {
        // Resuming gives the slide a whole new period instead of the remainder of the old one.
        staaf_->setHeight(0);
        timing_->restart();
        pauzeStatus_ = SliderStand::pauze;
        if (pauze) pauze->setVisible(true);
        if (play) play->setVisible(false);
    }
}

void Slider::picvast() {
    picsleep_ = true;
    starttimer_ = stage_.now();
    // A reader's own pause is left alone here and in piclos, so a touch does not set a paused
    // slider running.
    if (pauzeStatus_ == SliderStand::pauze) timing_->pause();
    picsX_ = pics_->x();
    muis_ = finger_.onCanvas().x;
    lift_ = stage_.touch().releasedAnywhere().connect([this](const stage::TouchEvent&) { piclos(); });
    frame_ = stage_.scheduler().onFrame([this] { follow(); });
}

void Slider::follow() {
    if (nav_.nav().interkeus == state::Gebaar::lijst) return;
    const double d = finger_.onCanvas().x - muis_;
    const double x = picsX_ + d;
    // With 3 slides the strip runs from 0 to -640. Pressed at 0 and dragged 50 to the right, it
    // would pass the first slide, so it moves 10.
    const bool beyond = x < kWidth - qpics_ * kWidth || x > 0;
    pics_->setX(beyond ? picsX_ + d * kBeyondEnds : x);
}

void Slider::piclos() {
    picsleep_ = false;
    // The strip's own travel, not the finger's: past an end, where it moves at a fifth, a swipe
    // takes a longer drag. A move the list took over leaves this at 0.
    const double moved = pics_->x() - picsX_;
    if (stage_.now() - starttimer_ < kQuickMs) {
        if (moved < -kSwipe && picteller_ < qpics_) {
            swipe_ = "rechts";
        } else if (moved > kSwipe && picteller_ > 1) {
            swipe_ = "links";
        }
    }
    if (pauzeStatus_ == SliderStand::pauze) {
        staaf_->setHeight(0);
        timing_->restart();
    }
    frame_.disconnect();
    lift_.disconnect();
    const double x = pics_->x();
    if (swipe_ == "rechts") {
        next();
        swipe_.clear();
    } else if (swipe_ == "links") {
        previous();
        swipe_.clear();
    } else if (x < bpunt_ - kWidth / 2) {
        next();
    } else if (x > bpunt_ + kWidth / 2) {
        previous();
    } else if (x != bpunt_) {
        // The strip is exactly at rest, so this was a tap, unless the list had the gesture:
        // scrolling that began on a picture must not open it.
        slideTo(bpunt_);
    } else if (nav_.nav().interkeus != state::Gebaar::lijst) {
        if (picteller_ == 1 && hasAdvert()) {
            const auto& ad = *host_.editie().GHBad[0];
            // An advert without a usable link ignores the tap; it does not fall through to an
            // article, since nr_ holds no item for its slide.
            if (!ad.weblink.empty() && ad.weblink != "undefined")
                host_.adSMF(ad.weblink, std::atoi(ad.adnr.c_str()));
        } else {
            openItem_(nr_[static_cast<std::size_t>(picteller_ - 1)]);
        }
    }
    indicatorF();
}

void Slider::listMoving(bool moving) {
    staaf_->setVisible(!moving);
    pics_->setCacheAsBitmap(moving);
}

void Slider::vul() {
    // Marks replies to earlier fills as outdated; the reply compares its own copy of the number
    // before touching a slide.
    ++fill_;
    if (request_) pictures_.cancel(*request_);
    request_.reset();
    filled_ = 0;
    int first = 1;
    if (hasAdvert()) {
        auto s1 = slide(1);
        auto holder = s1->find("kader.pic_mc");
        holder->removeAllChildren();
        holder->setScale(1);
        auto ad = library_.make("GHBad");
        nameBanner(*ad, edition::advertName(host_.editie().GHBad[0]));
        holder->addChild(ad);
        if (auto t = s1->find("titelbalk")) t->setVisible(false);
        if (banners_)
            banners_->laadBeeld(
                ad, host_.editie().GHBad[0]->banner, [](const auto&) {}, "hierGHB");
        // The advert counts as filled without waiting for its picture, and the news slides start
        // at 2.
        filled_ = 1;
        veranderq(1);
        first = 2;
    }
    fillFrom(0, first);
}

void Slider::fillFrom(int j, int slideNo) {
    const auto& list = host_.lijsten()[kSliderList];
    // Positions past the end of the list count as having no picture, so a short list also runs to
    // kSearch and ends the fill in onvoltooid.
    while (j < kSearch &&
           (j >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(j)].largepic().empty()))
        ++j;
    if (j >= kSearch) {
        onvoltooid(filled_);
        return;
    }
    const auto& it = list[static_cast<std::size_t>(j)];
    auto s = slide(slideNo);
    if (auto bar = s->find("titelbalk")) bar->setVisible(true);
    if (auto t = s->childAs<stage::TextField>("titelbalk.titel_txt")) {
        t->setText(std::string(it.titel()));
        t->setBold(true);
    }
    // Ties the slide to its list position for a later tap; a retry with another item overwrites
    // it.
    nr_[static_cast<std::size_t>(slideNo - 1)] = j;
    s->find("kader.pic_mc")->removeAllChildren();
    const auto fill = fill_;
    const std::string picture(it.largepic());
    request_ = pictures_.get(picture, [this, j, slideNo, fill](const platform::HttpResponse& r) {
        request_.reset();
        if (fill != fill_) return;
        const auto image = r.ok ? codec_.decode(r.body) : std::nullopt;
        if (!image) {
            // A failed or undecodable picture costs an item, not a slide: if position 4 fails for
            // slide 2, the search goes on from 5 for slide 2.
            fillFrom(j + 1, slideNo);
            return;
        }
        auto holder = slide(slideNo)->find("kader.pic_mc");
        stage::replacePicture(*holder, *image, "foto");
        holder->setScale(coverScale(image->width, image->height, kWidth, kHeight));
        slide(slideNo)->setVisible(true);
        ++filled_;
        veranderq(filled_);
        // The next picture is asked for once this one is in place, so slides fill in list order
        // without gaps and at most kSlides are used.
        if (filled_ < kSlides) fillFrom(j + 1, slideNo + 1);
    });
}

}  // namespace news
