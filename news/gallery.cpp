/*
 * Opens and closes the two landscape views as the phone turns: the enlarged picture of an article
 * and the big slider of a list's pictures. Accelerometer readings go through houding_, and a
 * change of orientation picks its action from the current screen. staat_ carries what the steps
 * share: the screen to go back to, the copied source lists and the counters of the fetch. The
 * slider fills in a cycle, perpic asking haalPlaatje for a picture and the reply leading back to
 * perpic. GSsluit ends that cycle; wsBklaar and suit set it before they cancel the request.
 */
#include "news/gallery.h"

#include "news/article_view.h"
#include "news/scroll_list.h"
#include "news/turned_view.h"
#include "stage/picture.h"
#include "state/screen_table.h"

namespace news {

namespace {
constexpr double kFade = 0.3;
constexpr double kOut = 0.3;
// The band of the enlarged picture where its ring turns, above the hint at y 148.
constexpr double kRingTop = 60;
// With kRingTop this spans y 60 to 180, so its middle lies at 120.
constexpr double kRingHeight = 120;
using state::Scherm;

// The turned view is as wide as the portrait screen is high: with schermhoog 480, a text 200 wide
// goes to x 140.
void centreOver(stage::Node& text, double schermhoog) {
    text.setX(schermhoog / 2 - text.width() / 2);
}
}  // namespace

Gallery::Gallery(platform::Device& device, stage::Library& library, state::NavigatieOps& nav,
                 state::LaderOps& lader, GalleryHost& host, ScrollList& list, ArticleView& artikel)
    : device_(device),
      stage_(device.stage()),
      library_(library),
      navigatie_(nav),
      lader_(lader),
      host_(host),
      list_(list),
      artikel_(artikel) {}

// The listener and both replies capture this, so they are taken away before the members go;
// running tweens on the views are stopped too.
Gallery::~Gallery() {
    device_.accelerometer().setListener({});
    if (request_) device_.http().cancel(*request_);
    if (picRequest_) device_.http().cancel(*picRequest_);
    if (wswB_) stage_.tweens().stopAll(*wswB_->node());
    if (grootpic_) {
        if (auto p = grootpic_->child("pic_mc")) stage_.tweens().stopAll(*p);
    }
}

void Gallery::luister() {
    houding_ = {};
    device_.accelerometer().setListener([this](const platform::Acceleration& a) { onAccUpdate(a); });
}

void Gallery::onAccUpdate(const platform::Acceleration& a) {
    if (const auto h = houding_.lees(a)) onOrientationChanging(state::code(*h));
}

// Sideways opens a view only on a screen that allows it, with no menu down and no message busy. On
// a screen whose rule is sluit each reported change closes the view, also one from left straight
// to right.
void Gallery::onOrientationChanging(int code) {
    const auto& nav = navigatie_.nav();
    const Scherm scherm = nav.scherm;
    const bool zijwaarts =
        code == state::code(state::Houding::links) || code == state::code(state::Houding::rechts);
    const auto draaien = state::rij(scherm).draaien;
    // The offers list does not turn.
    const bool lijst = draaien == state::Draaien::grootSlider &&
                       (scherm != Scherm::categorie || nav.sp == state::CatModus::nee);
    const bool artikel = draaien == state::Draaien::grootBeeld;
    if (lijst && !nav.menuNeer && !nav.berichtbezig && !lader_.lader().ladernu) {
        if (zijwaarts) gsliderF(code);
    } else if (artikel && artikel_.berichtpic() && !nav.menuNeer && !nav.berichtbezig) {
        if (zijwaarts) wswF(code);
    } else if (draaien == state::Draaien::sluit) {
        if (scherm == Scherm::grootBeeld) {
            wsklaar();
        } else {
            wsBklaar();
        }
    }
}

void Gallery::bovenaan() {
    for (const auto& view : {grootpic_, wswB_ ? wswB_->node() : nullptr}) {
        if (view && view->parent()) view->parent()->bringToFront(*view);
    }
}

// ---- the enlarged picture ----

void Gallery::wswF(int code) {
    // The article is hidden and its screen remembered before setScherm overwrites the current one;
    // wsklaar undoes this in reverse.
    artikel_.verbergberichtF();
    staat_.WSWvorigscherm = navigatie_.nav().scherm;
    navigatie_.setScherm(Scherm::grootBeeld);
    grootpic_ = library_.make("grootpic");
    host_.root().addChild(grootpic_);
    const double breed = host_.canvas().schermhoog;
    if (auto a = grootpic_->child("achter")) a->setWidth(breed);
    if (auto m = grootpic_->child("melding")) centreOver(*m, breed);
    if (auto t = grootpic_->child("tekstje")) centreOver(*t, breed);
    grootpic_->setClip(stage::Rect{0, 0, breed, kLandscapeHeight});
    draaiNaar(*grootpic_, static_cast<state::Houding>(code), breed);
    // The ring in the turned view, above its hint, not in the portrait corner.
    lader_.startlader(*grootpic_, {0, kRingTop, breed, kRingHeight});
    haalVoorVergroting();
}

void Gallery::haalVoorVergroting() {
    // The reply compares this copy with grootpic_, so a picture that arrives for a closed or
    // replaced view is dropped.
    const auto view = grootpic_;
    picRequest_ = device_.http().get(artikel_.laatste().pic, [this, view](const platform::HttpResponse& r) {
        picRequest_.reset();
        if (view != grootpic_) return;
        lader_.stoplader();
        if (auto t = view->child("tekstje")) t->setVisible(false);
        const auto image = r.ok ? device_.codec().decode(r.body) : std::nullopt;
        if (!image) {
            // Without a picture the view says so instead of staying black.
            if (auto m = view->child("melding")) m->setVisible(true);
            return;
        }
        auto holder = view->child("pic_mc");
        auto pic = stage::Picture::make(*image, "foto");
        pic->setSmoothing(true);
        holder->addChild(pic);
        // Made transparent before the fade, which then runs from 0 to 1 once the picture has been
        // scaled.
        holder->setAlpha(0);
        coverFit(*holder, *image, host_.canvas().schermhoog);
        stage_.tweens().to(holder, stage::Prop::Alpha, 1, kFade);
    });
}

void Gallery::wsklaar() {
    if (picRequest_) {
        device_.http().cancel(*picRequest_);
        picRequest_.reset();
        lader_.stoplader();  // a picture that never came must not leave the indicator running
    }
    // The fade is stopped before the view leaves the display, so no tween goes on working on a
    // removed node.
    if (grootpic_) {
        if (auto p = grootpic_->child("pic_mc")) stage_.tweens().stopAll(*p);
        grootpic_->removeFromParent();
    }
    grootpic_.reset();
    navigatie_.setScherm(staat_.WSWvorigscherm);
    artikel_.berichtTerug2F();
}

// ---- the big slider ----

void Gallery::gsliderF(int code) {
    const bool voorpagina = navigatie_.nav().scherm == Scherm::voorpagina;
    // Copies, not references: source indices stay valid for this slider even if the host's lists
    // are filled again while it is open.
    staat_.GEBsliderpics = voorpagina ? host_.galerij().GVsliderpics : host_.galerij().Gsliderpics;
    staat_.GEBslidertitels = voorpagina ? host_.galerij().GVslidertitels : host_.galerij().Gslidertitels;
    staat_.WSWBvorigscherm = navigatie_.nav().scherm;
    navigatie_.setScherm(Scherm::grootSlider);
    staat_.GSsluit = false;
    list_.disarm();

    // A slider still sliding out after a tap on a title can be here. It goes before staat_.binnen
    // is cleared, because sliderWeg stops the tweens of the frames listed there.
    if (wswB_) sliderWeg();
    auto view = library_.make("grootslider");
    host_.root().addChild(view);
    draaiNaar(*view, static_cast<state::Houding>(code), host_.canvas().schermhoog);
    staat_.telleri = 0;
    staat_.tellerpic = 0;
    staat_.picx = 0;
    staat_.binnen.clear();
    staat_.laderbezig.clear();
    wswB_ = std::make_unique<grootslider>(
        stage_, view, host_.canvas().schermhoog, staat_.binnen, [this] { perpic(); },
        [this](int i) { staat_.WSWBvorigscherm == Scherm::categorie ? SuitCATF(i) : SuitVPF(i); });
    perpic();
}

// Takes the slider off the display but leaves GSsluit, the screen and staat_.binnen as they are;
// callers set the first two and gsliderF clears the list.
void Gallery::sliderWeg() {
    if (request_) device_.http().cancel(*request_);
    request_.reset();
    for (const auto& b : staat_.binnen) {
        if (b.frame) stage_.tweens().stopAll(*b.frame);
    }
    if (!wswB_) return;
    const auto node = wswB_->node();
    stage_.tweens().stopAll(*node);
    node->removeFromParent();
    wswB_.reset();
}

void Gallery::wsBklaar() {
    staat_.GSsluit = true;
    sliderWeg();
    navigatie_.setScherm(staat_.WSWBvorigscherm);
    list_.arm();
}

// Builds a frame from the decoded picture kept in Binnenpic, so one dropped from the strip can
// return without a new fetch. The clip cuts off what a covering picture has beyond its own screen
// width, which would otherwise lie over its neighbours.
stage::Node::Ptr Gallery::maakFrame(const Binnenpic& pic) const {
    auto frame = library_.make("binnenpic");
    const double breed = host_.canvas().schermhoog;
    if (auto m = frame->child("masker")) m->setWidth(breed);
    frame->setClip(stage::Rect{0, 0, breed, kLandscapeHeight});
    auto holder = frame->child("pic_mc");
    auto image = stage::Picture::make(pic.picbitmap, "foto");
    image->setSmoothing(true);
    holder->addChild(image);
    coverFit(*holder, pic.picbitmap, breed);
    frame->setX(pic.binnenx);
    return frame;
}

// Keeps at most the picture before the one in view and the three after it in the strip, and
// fetches one picture at a time until two beyond the one in view are in.
void Gallery::perpic() {
    // Replies and slider callbacks can come in while the slider closes; nothing may be built or
    // fetched then.
    if (staat_.GSsluit || !wswB_) return;
    const int c = wswB_->picteller();
    auto& binnen = staat_.binnen;
    // Frames with an index from c - 2 to c + 2 stay. The loop runs one further to drop the frame
    // that falls out on a step back: going from c = 5 to c = 4 removes frame 7.
    for (int i = 0; i <= c + 3 && i < static_cast<int>(binnen.size()); ++i) {
        auto& b = binnen[static_cast<std::size_t>(i)];
        if (i - c < -2 || i - c > 2) {
            if (b.binneng && b.frame) b.frame->removeFromParent();
            b.frame.reset();
            b.binneng = false;
        } else if (!b.binneng) {
            b.frame = maakFrame(b);
            b.frame->setCacheAsBitmap(true);
            wswB_->strip().addChild(b.frame);
            b.binneng = true;
        }
    }
    // With picteller() at 0, fetching pauses once tellerpic is 2, so pictures 0 and 1 are in; a
    // later call with a higher c resumes it.
    if (staat_.tellerpic - c >= 2) return;
    const int t = staat_.telleri;
    const bool geen = t >= static_cast<int>(staat_.GEBsliderpics.size()) ||
                      staat_.GEBsliderpics[static_cast<std::size_t>(t)].empty();
    if (geen) {
        // Steps past an entry without an address, or past the end of the list, and tries again. At
        // index 20 this stops, which also bounds the recursion; an entry from 20 on that has an
        // address is still fetched.
        if (t < kZoekGrens) {
            ++staat_.telleri;
            perpic();
        }
        return;
    }
    const auto p = static_cast<std::size_t>(staat_.tellerpic);
    if (staat_.laderbezig.size() <= p) staat_.laderbezig.resize(p + 1, 0);
    // perpic can run again while a picture is on its way; the flag keeps it from asking for the
    // same place twice.
    if (staat_.laderbezig[p] == 1) return;
    haalPlaatje(t, staat_.tellerpic);
}

void Gallery::haalPlaatje(int telleri, int tellerpic) {
    staat_.laderbezig[static_cast<std::size_t>(tellerpic)] = 1;
    const std::string& url = staat_.GEBsliderpics[static_cast<std::size_t>(telleri)];
    request_ = device_.http().get(url, [this, telleri, tellerpic](const platform::HttpResponse& r) {
        request_.reset();
        // Cleared before perpic runs again, or the check there would take this place as still busy
        // and the filling would stop.
        staat_.laderbezig[static_cast<std::size_t>(tellerpic)] = 0;
        if (staat_.GSsluit) return;
        const auto image = r.ok ? device_.codec().decode(r.body) : std::nullopt;
        if (!image) {
            // Only the source index moves on, so the next picture takes the same place in the
            // strip. If source item 1 fails, item 2 becomes picture 1 and no gap is left.
            ++staat_.telleri;
            perpic();
            return;
        }
        plaatjeBinnen(telleri, tellerpic, *image);
    });
}

// Adds a fetched picture at the right end of the strip. telleri is its source index and tellerpic
// its place; they differ as soon as an item has been skipped.
void Gallery::plaatjeBinnen(int telleri, int tellerpic, const stage::Image& image) {
    const auto t = static_cast<std::size_t>(telleri);
    Binnenpic b;
    b.picbitmap = image;
    // The title list may be shorter than the picture list; such a picture gets an empty title.
    b.binnentitel = t < staat_.GEBslidertitels.size() ? staat_.GEBslidertitels[t] : std::string();
    b.binnenteller = telleri;
    b.binnenx = staat_.picx;
    b.frame = maakFrame(b);
    b.binneng = true;
    auto frame = b.frame;
    staat_.binnen.push_back(std::move(b));
    wswB_->strip().addChild(frame);
    wswB_->setQpics(tellerpic + 1);
    // The first picture fades in, and init waits for the end of that fade. By then the slider may
    // be gone, hence the check on wswB_.
    if (tellerpic == 0) {
        frame->setAlpha(0);
        stage_.tweens().to(frame, stage::Prop::Alpha, 1, kFade, stage::Ease::QuadOut,
                           leven_.guard([this, frame] {
                               frame->setCacheAsBitmap(true);
                               if (wswB_) wswB_->init();
                           }));
        wswB_->starttitel();
    } else {
        frame->setCacheAsBitmap(true);
    }
    // All three move on before perpic, which reads them to choose the next item and place.
    ++staat_.telleri;
    ++staat_.tellerpic;
    staat_.picx += host_.canvas().schermhoog;
    perpic();
}

// ---- from a title to its article ----

void Gallery::SuitCATF(int i) {
    suit(i, true);
}

void Gallery::SuitVPF(int i) {
    suit(i, false);
}

// Hands a tapped title over to the article. beginTap refuses a second tap, and fetching stops at
// once, while the slider stays in view until the open delay has passed.
void Gallery::suit(int i, bool vanCategorie) {
    if (!navigatie_.beginTap()) return;
    staat_.GSsluit = true;
    if (request_) device_.http().cancel(*request_);
    request_.reset();
    list_.disarm();
    artikelTick_ = list_.naOpenvertraging([this, vanCategorie] {
        if (wswB_) {
            const auto node = wswB_->node();
            stage_.tweens().to(node, stage::Prop::X, -320, kOut, stage::Ease::QuadOut,
                               leven_.guard([this, node] {
                                   // A new slider may have been opened during the slide; only the
                                   // one that was sent away is removed.
                                   if (wswB_ && wswB_->node() == node) sliderWeg();
                               }));
        }
        artikel_.show(vanCategorie ? Scherm::artikelCategorie : Scherm::artikelVoorpagina);
    });
    artikel_.open(vanCategorie ? kCategoryList : kSliderList, i);
}

}  // namespace news
