/*
 * Builds the front page's banner rows, loads their pictures and handles taps on banner and offer
 * rows. perBH makes the rows and toon reveals them; for a slot either may come first, since shown_
 * remembers the reveal and rows_ the row. A row keeps its link and numbers in its own text fields,
 * and the listeners set by luister read them back when the tap comes. Pictures go through
 * laadBeeld, which makes up to two attempts with fetch and ends in show or placeholder.
 */
#include "news/banners.h"

#include <memory>

#include "edition/advert_name.h"
#include "edition/full_screen_offer.h"
#include "news/front_page.h"
#include "news/picture_cache.h"
#include "news/scroll_list.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

// BH is tried before BC and BC before BA. A later call for the same banner finds the same area and
// overwrites its name, which placeholder relies on.
void nameBanner(stage::Node& banner, const std::string& name) {
    for (const char* area : {"BH", "BC", "BA"}) {
        if (auto a = banner.child(area)) {
            a->setAccessLabel(name);
            return;
        }
    }
    banner.setAccessLabel(name);
}

Banners::~Banners() {
    // The callbacks of pending requests hold this, so they are cancelled before the object goes.
    for (auto id : inFlight_) pictures_.cancel(id);
}

void Banners::perBH(std::size_t slot) {
    const auto& list = host_.editie().BHad;
    for (; slot < list.size() && slot < host_.indeling().BHadY.size() && slot < host_.editie().BHrand.size();
         ++slot) {
        // BHrand picks the advert for a slot: with BHrand {2, 0, 1}, slot 0 shows list[2]. An
        // index outside the list, or a negative one that the cast makes huge, gives a row without
        // an advert.
        const auto r = static_cast<std::size_t>(host_.editie().BHrand[slot]);
        const std::optional<edition::Advert> ad = r < list.size() ? list[r] : std::nullopt;
        auto row = library_.make("BHad");
        row->setPos(0, host_.indeling().BHadY[slot]);
        row->setVisible(slot < shown_.size() && shown_[slot]);
        if (auto t = row->childAs<stage::TextField>("nr")) t->setText(ad ? ad->adnr : "");
        if (auto t = row->childAs<stage::TextField>("urlt")) t->setText(ad ? ad->weblink : "");
        nameBanner(*row, edition::advertName(ad));
        voorpagina_.pane().addChild(row);
        luister(row);
        // rows_ is indexed by slot: a first call from slot 2 leaves null pointers at 0 and 1,
        // which is why weg and toon test each row.
        if (rows_.size() <= slot) rows_.resize(slot + 1);
        rows_[slot] = row;
        laadBeeld(row, ad ? ad->banner : "", [](const auto&) {});
    }
}

void Banners::luister(const stage::Node::Ptr& row) {
    // The listeners live on the row itself, so they hold it weakly rather than keep it alive.
    std::weak_ptr<stage::Node> weak = row;
    taps_.add(row->pressed().connect([this, weak](const stage::TouchEvent&) {
        auto r = weak.lock();
        if (!r || nav_.nav().Alklik) return;
        list_.rijcheck().start(nullptr, r, list_.finger().y);
    }));
    taps_.add(row->released().connect([this, weak](const stage::TouchEvent& e) {
        auto r = weak.lock();
        auto& check = list_.rijcheck();
        // beginTap comes last, so a tap is begun only for a live row that was really tapped; the
        // early return then leaves nothing to end.
        if (!r || !check.isTap(*r) || !nav_.beginTap()) return;
        check.stop();
        auto text = [&r](const char* name) {
            auto t = r->childAs<stage::TextField>(name);
            return t ? t->text() : std::string();
        };
        const std::string area = e.target ? e.target->name() : "";
        if (area == "BH" || area == "BC") {
            const std::string link = text("urlt");
            if (!link.empty() && link != "undefined") {
                host_.adSMF(link, std::atoi(text("nr").c_str()));
                return;
            }
        } else if (area == "BA") {
            aanbieding_.BAklik(std::atoi(text("tnr").c_str()), std::atoi(text("nr").c_str()));
            return;
        }
        // Reached only when the tap opened nothing: another area, or a banner without a usable
        // link.
        nav_.endTap();
    }));
}

void Banners::weg() {
    for (const auto& r : rows_) {
        if (r) r->removeFromParent();
    }
    rows_.clear();
}

void Banners::toon(std::size_t slot) {
    if (shown_.size() <= slot) shown_.resize(slot + 1);
    // Kept even when the row does not exist yet; perBH reads it to set the new row's visibility.
    shown_[slot] = true;
    if (slot < rows_.size() && rows_[slot]) rows_[slot]->setVisible(true);
}

void Banners::fetch(const std::string& url, std::function<void(std::optional<stage::Image>)> done) {
    // The id is known only after get returns, so the callback reads it through shared storage.
    const auto id = std::make_shared<platform::RequestId>();
    *id = pictures_.get(url, [this, id, done = std::move(done)](const platform::HttpResponse& r) {
        std::erase(inFlight_, *id);
        done(r.ok ? codec_.decode(r.body) : std::nullopt);
    });
    inFlight_.push_back(*id);
}

void Banners::laadBeeld(const stage::Node::Ptr& banner, const std::string& url,
                        std::function<void(const std::optional<stage::Image>&)> done,
                        const std::string& placeholderSymbol) {
    std::weak_ptr<stage::Node> weak = banner;
    // The banner may be gone by the time the picture arrives. Then nothing is drawn, but done
    // still runs, so a caller can store the image or carry on.
    auto settle = [this, weak, done, placeholderSymbol](std::optional<stage::Image> image) {
        if (auto b = weak.lock()) {
            if (image) {
                show(b, *image);
            } else if (!placeholderSymbol.empty()) {
                placeholder(b, placeholderSymbol);
            }
        }
        done(image);
    };
    if (url.empty()) {
        // Without a url done runs before laadBeeld returns.
        settle(std::nullopt);
        return;
    }
    fetch(url, [this, url, settle](std::optional<stage::Image> image) {
        // A failed request and a body that does not decode both arrive here as nullopt, and both
        // lead to the second attempt.
        if (image) {
            settle(std::move(image));
            return;
        }
        // The content server fetches it on the app's behalf.
        fetch(host_.dezeStart().proxyurl + url, settle);
    });
}

void Banners::show(const stage::Node::Ptr& banner, const stage::Image& image) {
    auto holder = banner->child("pic_mc");
    if (!holder) return;
    stage::replacePicture(*holder, image, "beeld");
}

void Banners::placeholder(const stage::Node::Ptr& banner, const std::string& symbol) {
    if (auto holder = banner->child("pic_mc")) {
        holder->removeAllChildren();
        auto shown = library_.make(symbol);
        holder->addChild(shown);
        // It leads nowhere now: it is what the placeholder says.
        nameBanner(*banner, stage::accessibleName(*shown));
    }
    // With its link blanked, the listener in luister finds nothing to open.
    if (auto t = banner->childAs<stage::TextField>("urlt")) t->setText("");
}

}  // namespace news
