#include "news/feed_loader.h"

#include <pugixml.hpp>

#include "news/front_page.h"
#include "news/slider.h"
#include "shell/appbasis.h"

namespace news {

FeedLoader::~FeedLoader() {
    cancelAll();
}

void FeedLoader::cancelAll() {
    for (auto id : inFlight_) root_.device().http().cancel(id);
    inFlight_.clear();
}

void FeedLoader::fetch(const std::string& url, std::function<void(const platform::HttpResponse&)> done) {
    auto id = std::make_shared<platform::RequestId>(0);
    *id = root_.device().http().get(url, [this, id, done = std::move(done)](const platform::HttpResponse& r) {
        std::erase(inFlight_, *id);
        done(r);
    });
    inFlight_.push_back(*id);
}

FeedSource FeedLoader::categorySource(const std::string& url, std::size_t limit) const {
    FeedSource s{url, 0, {}, limit};
    for (std::size_t i = 0; i < root_.editie().categorieUrlArray.size(); ++i) {
        if (root_.editie().categorieUrlArray[i] != url) continue;
        s.bron = i < root_.editie().categorieBronArray.size() ? root_.editie().categorieBronArray[i] : 0;
        s.extraUrl = i < root_.editie().categorieAcArray.size() ? root_.editie().categorieAcArray[i] : "";
        break;
    }
    return s;
}

void FeedLoader::laden(const FeedSource& source, std::function<void(itemlijst)> done,
                       std::function<void()> failed) {
    fetch(source.url, [this, source, done = std::move(done),
                       failed = std::move(failed)](const platform::HttpResponse& r) {
        ItemDocument doc = r.ok ? parseXml(r.body, r.contentType) : nullptr;
        if (!doc) {
            if (failed) failed();
            return;
        }
        if (source.bron != 0) {
            done(readItems(*doc));
            return;
        }
        itemlijst converted = convertItems(*doc, root_.inst().delenbasis);
        if (source.extraUrl.empty()) {
            done(std::move(converted));
            return;
        }
        auto feed = std::make_shared<itemlijst>(std::move(converted));
        fetch(source.extraUrl, [feed, limit = source.limit, done](const platform::HttpResponse& extra) {
            ItemDocument more = extra.ok ? parseXml(extra.body, extra.contentType) : nullptr;
            done(more ? mergeItems(std::move(*feed), readItems(*more), limit) : std::move(*feed));
        });
    });
}

void FeedLoader::vulslider() {
    FeedSource s{root_.inst().sliderURL, 0, root_.editie().categorieAcTotaal.value_or(""), 30};
    // A slider feed that cannot be loaded leaves the slider as it was.
    laden(s,
          [this](itemlijst items) {
              root_.vulLijst(kSliderList, std::move(items));
              root_.voorpagina().slider().vul();
          },
          {});
}

}  // namespace news
