/*
 * Puts the front page's banner rows on the stage one after another and fetches advertisement
 * pictures. perBH builds the row for a slot and gives its picture to laadBeeld, whose done
 * callback moves on to the next slot; past the last slot the front page is started. laadBeeld
 * tries the link itself, then the proxy, and ends in show or placeholder. Requests still running
 * are listed in inFlight_.
 */
#include "edition/banners.h"

#include <memory>

#include "news/front_page.h"
#include "shell/appbasis.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace edition {

// The callbacks capture this, so whatever is still running must be cancelled before the object
// goes.
Banners::~Banners() {
    for (auto id : inFlight_) root_.device().http().cancel(id);
}

void Banners::perBH(std::size_t slot) {
    const auto& list = root_.BHad;
    if (slot >= list.size() || slot >= root_.BHadY.size() || slot >= root_.BHrand.size()) {
        root_.voorpagina().start();
        return;
    }
    // The slot fixes the place on the page and BHrand picks the advertisement: with BHrand {2, 0,
    // 1}, slot 0 shows list[2] at BHadY[0]. A hole in the list still gets a row, with a
    // placeholder in it.
    const auto r = static_cast<std::size_t>(root_.BHrand[slot]);
    const std::optional<Advert> ad = r < list.size() ? list[r] : std::nullopt;
    auto row = root_.library().make("BHad");
    row->setPos(0, root_.BHadY[slot]);
    // Hidden until toon is called for this slot.
    row->setVisible(false);
    if (auto t = row->childAs<stage::TextField>("nr")) t->setText(ad ? ad->adnr : "");
    if (auto t = row->childAs<stage::TextField>("urlt")) t->setText(ad ? ad->weblink : "");
    root_.voorpagina().pane().addChild(row);
    if (rows_.size() <= slot) rows_.resize(slot + 1);
    rows_[slot] = row;
    laadBeeld(row, ad ? ad->banner : "", [this, slot] { perBH(slot + 1); });
}

void Banners::toon(std::size_t slot) {
    if (slot < rows_.size() && rows_[slot]) rows_[slot]->setVisible(true);
}

// Calls done once the picture or the placeholder is in place, and also when loading fails, because
// perBH depends on it to reach the next slot. With an empty url done runs before this method
// returns.
void Banners::laadBeeld(const stage::Node::Ptr& banner, const std::string& url, std::function<void()> done,
                        const std::string& placeholderSymbol) {
    if (url.empty()) {
        placeholder(banner, placeholderSymbol);
        done();
        return;
    }
    auto& http = root_.device().http();
    // A weak pointer lets the row be removed while its picture is loading; the callbacks lock it
    // before touching it.
    std::weak_ptr<stage::Node> weak = banner;
    auto viaProxy = [this, weak, url, done, placeholderSymbol](const platform::HttpResponse&) {
        const auto id = std::make_shared<platform::RequestId>();
        *id = root_.device().http().get(
            root_.proxyurl + url, [this, weak, done, id, placeholderSymbol](const platform::HttpResponse& r) {
                std::erase(inFlight_, *id);
                if (auto b = weak.lock()) {
                    const auto image = r.ok ? root_.device().codec().decode(r.body) : std::nullopt;
                    if (image) {
                        show(b, *image);
                    } else {
                        placeholder(b, placeholderSymbol);
                    }
                }
                done();
            });
        inFlight_.push_back(*id);
    };
    // The callback needs the id that get has yet to return, so both share this cell, which is
    // filled in on return.
    const auto id = std::make_shared<platform::RequestId>();
    *id = http.get(url, [this, weak, done, viaProxy, id](const platform::HttpResponse& r) {
        std::erase(inFlight_, *id);
        auto b = weak.lock();
        const auto image = b && r.ok ? root_.device().codec().decode(r.body) : std::nullopt;
        if (image) {
            show(b, *image);
            done();
            return;
        }
        viaProxy(r);
    });
    inFlight_.push_back(*id);
}

void Banners::show(const stage::Node::Ptr& banner, const stage::Image& image) {
    auto holder = banner->child("pic_mc");
    if (!holder) return;
    holder->removeAllChildren();
    auto pic = stage::Picture::make(image, "beeld");
    pic->setSmoothing(true);
    holder->addChild(pic);
}

void Banners::placeholder(const stage::Node::Ptr& banner, const std::string& symbol) {
    if (auto holder = banner->child("pic_mc")) {
        holder->removeAllChildren();
        holder->addChild(root_.library().make(symbol));
    }
    // Without its picture the row also loses its link text.
    if (auto t = banner->childAs<stage::TextField>("urlt")) t->setText("");
}

}  // namespace edition
