/*
 * Loads lists of items over HTTP, falling back on a kept copy of the bytes when a reply is not ok.
 * For an RSS source with an extra list, both are requested side by side; each reply goes through
 * read, and whichever comes last lets the merge go ahead. The ids of open requests stay in
 * inFlight_, so that destroying the loader cancels them: their callbacks hold its address. Edition
 * tables come from the host, and the finished slider list goes back to it.
 */
#include "news/feed_loader.h"

#include <pugixml.hpp>

#include "news/front_page.h"
#include "news/slider.h"

namespace news {

FeedLoader::~FeedLoader() {
    cancelAll();
}

void FeedLoader::cancelAll() {
    for (auto id : inFlight_) http_.cancel(id);
    inFlight_.clear();
}

void FeedLoader::fetch(const std::string& url, std::function<void(const platform::HttpResponse&)> done) {
    // The id is known only once get returns, after the callback has been made, so the two share it
    // through a pointer.
    auto id = std::make_shared<platform::RequestId>(0);
    *id = http_.get(url, [this, id, done = std::move(done)](const platform::HttpResponse& r) {
        // Taken out before done runs, so that a cancelAll from within done does not touch the
        // request being answered.
        std::erase(inFlight_, *id);
        done(r);
    });
    inFlight_.push_back(*id);
}

ItemDocument FeedLoader::read(const std::string& url, const platform::HttpResponse& r) {
    // An ok reply that does not parse gives null; the kept copy is not tried for it.
    if (r.ok) {
        ItemDocument doc = parseXml(r.body, r.contentType);
        if (doc) kept_.readWell(url, r);
        return doc;
    }
    const auto c = kept_.copy(url);
    ItemDocument doc = c ? parseXml(c->bytes, c->contentType) : nullptr;
    if (doc) kept_.shown(*c);
    return doc;
}

// The tables run parallel and the first match counts. Where a shorter table has no entry, bron is
// 0 and the extra address empty: the fourth address with three bron values reads as RSS.
FeedSource FeedLoader::categorySource(const std::string& url, std::size_t limit) const {
    FeedSource s{url, 0, {}, limit};
    for (std::size_t i = 0; i < host_.editie().categorieUrlArray.size(); ++i) {
        if (host_.editie().categorieUrlArray[i] != url) continue;
        s.bron = i < host_.editie().categorieBronArray.size() ? host_.editie().categorieBronArray[i] : 0;
        s.extraUrl = i < host_.editie().categorieAcArray.size() ? host_.editie().categorieAcArray[i] : "";
        break;
    }
    return s;
}

void FeedLoader::laden(const FeedSource& source, std::function<void(itemlijst)> done,
                       std::function<void()> failed) {
    // The extra list of a converted feed is asked for together with the feed and merged in once
    // both are in; a feed that fails makes the extra list's reply of no use.
    struct Join {
        std::optional<itemlijst> feed;
        std::optional<ItemDocument> extra;  // in; null when it could not be read
        bool over = false;
    };
    const bool withExtra = source.bron == 0 && !source.extraUrl.empty();
    auto join = std::make_shared<Join>();
    // Runs after either reply and acts once both are in. With limit 30, a feed of 20 items and an
    // extra list of 15 give the newest 30 of 35; an unreadable extra list gives the 20 in feed
    // order.
    auto finish = [join, limit = source.limit, done] {
        if (join->over || !join->feed || !join->extra) return;
        join->over = true;
        ItemDocument& more = *join->extra;
        done(more ? mergeItems(std::move(*join->feed), readListItems(*more), limit) : std::move(*join->feed));
    };
    fetch(source.url, [this, source, withExtra, join, finish, done,
                       failed = std::move(failed)](const platform::HttpResponse& r) {
        ItemDocument doc = read(source.url, r);
        if (!doc) {
            join->over = true;
            if (failed) failed();
            return;
        }
        // A ready-made list is passed on whole; the limit is not applied to it.
        if (source.bron != 0) {
            done(readListItems(*doc));
            return;
        }
        itemlijst converted = convertItems(*doc, host_.inst().delenbasis);
        if (!withExtra) {
            done(std::move(converted));
            return;
        }
        join->feed = std::move(converted);
        finish();
    });
    if (!withExtra) return;
    fetch(source.extraUrl, [this, join, finish, url = source.extraUrl](const platform::HttpResponse& extra) {
        join->extra = read(url, extra);
        finish();
    });
}

void FeedLoader::vulslider() {
    FeedSource s{host_.inst().sliderURL, 0, host_.editie().categorieAcTotaal.value_or(""), 30};
    // A slider feed that cannot be loaded leaves the slider as it was.
    laden(s,
          [this](itemlijst items) {
              // The list is put in place before the slider refills; until attachSlider there is no
              // slider to tell.
              host_.vulLijst(kSliderList, std::move(items));
              if (slider_) slider_->vul();
          },
          {});
}

}  // namespace news
