#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edition/applied_edition.h"
#include "edition/kept_reading.h"
#include "news/feed_convert.h"
#include "platform/http.h"
#include "state/root_state.h"

namespace news {

class Slider;

// What the feed loader asks of the app around it.
class FeedLoaderHost {
  public:
    // Puts a list just filled in place (the slider's, for one).
    virtual void vulLijst(std::size_t n, itemlijst items) = 0;
    [[nodiscard]] virtual const edition::AppliedEdition& editie() const = 0;
    [[nodiscard]] virtual const state::EditieInstellingen& inst() const = 0;

  protected:
    ~FeedLoaderHost() = default;
};

// Where one use of a source reads from.
struct FeedSource {
    std::string url;
    int bron = 0;          // 0: the newspaper's RSS, converted; otherwise a ready-made list
    std::string extraUrl;  // an extra list merged in by date, or empty
    std::size_t limit = 20;
};

// Loads sources as chains of requests: fetch, convert, fetch the extra list, merge.
class FeedLoader {
  public:
    // Every feed read well is kept; one that cannot be had is read from its kept copy.
    FeedLoader(platform::Http& http, FeedLoaderHost& host, edition::KeptReading& kept)
        : http_(http), host_(host), kept_(kept) {}
    ~FeedLoader();
    FeedLoader(const FeedLoader&) = delete;
    FeedLoader& operator=(const FeedLoader&) = delete;

    // The slider that shows the slider list; it is built after the feeds, on the front page.
    void attachSlider(Slider& slider) { slider_ = &slider; }

    // done gets the source's items; failed is called when the source itself cannot be loaded
    // or read. A failing extra list leaves the converted feed as it is.
    void laden(const FeedSource& source, std::function<void(itemlijst)> done, std::function<void()> failed);
    // The slider feed: always RSS, merged with the edition's combined extra list under 30.
    void vulslider();
    void cancelAll();

    // The category source of the table's index k (an extra list merged only into converted feeds).
    [[nodiscard]] FeedSource categorySource(const std::string& url, std::size_t limit) const;

  private:
    void fetch(const std::string& url, std::function<void(const platform::HttpResponse&)> done);
    // The reply's document, kept when it reads; when there was no reply, the kept copy's.
    ItemDocument read(const std::string& url, const platform::HttpResponse& r);
    platform::Http& http_;
    FeedLoaderHost& host_;
    edition::KeptReading& kept_;
    Slider* slider_ = nullptr;
    std::vector<platform::RequestId> inFlight_;
};

}  // namespace news
