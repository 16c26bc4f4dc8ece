#include "news/offline_note.h"

#include "edition/edition_file.h"
#include "news/load_state.h"
#include "stage/text_field.h"
#include "state/layout.h"

namespace news {

OfflineNote::OfflineNote(stage::Scheduler& scheduler, stage::Library& library, platform::Http& http,
                         edition::KeptReading& kept, OfflineNoteHost& host, stage::Node& root,
                         stage::Node::Ptr bovenbalk)
    : scheduler_(scheduler),
      library_(library),
      http_(http),
      kept_(kept),
      host_(host),
      root_(root),
      bovenbalk_(std::move(bovenbalk)) {
    kept_.onShown([this] { show(); });
}

OfflineNote::~OfflineNote() {
    kept_.onShown({});
    if (request_) http_.cancel(*request_);
    if (band_) band_->removeFromParent();
}

void OfflineNote::show() {
    if (!band_) {
        band_ = library_.make("offlinebalk");
        band_->setPos(0, state::kTopBarHeight);
        band_->setMouseEnabled(false);
        band_->setMouseChildren(false);
        std::size_t at = root_.numChildren();
        const auto& all = root_.children();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == bovenbalk_) at = i;
        }
        root_.addChildAt(band_, at);
    }
    // The text changes only when an older copy shows: the band is read out again then.
    if (auto t = band_->childAs<stage::TextField>("tekst_txt"); t && t->text() != kept_.note())
        t->setText(kept_.note());
    if (!next_.pending() && !request_) schedule();
}

void OfflineNote::schedule() {
    next_ = stage::Delay(scheduler_, LoadState::pauseMs(failures_ + 1), [this] { probe(); });
}

// This week's edition file on the primary server, also when this start read it from the fallback.
std::string OfflineNote::probeUrl() const {
    const auto& url = host_.dezeStart().advURL;
    const auto& fallback = host_.inst().serverurl2;
    if (!fallback.empty() && url.starts_with(fallback))
        return host_.inst().serverurl1 + url.substr(fallback.size());
    return url;
}

void OfflineNote::probe() {
    request_ = http_.get(probeUrl(), [this](const platform::HttpResponse& r) {
        request_.reset();
        // Any reply that reads as an edition file: the server is there again.
        if (r.ok && edition::readEditionFile(r.body, r.contentType)) {
            kept_.readWell(edition::kEditieKopie, r);
            back(r);
            return;
        }
        ++failures_;
        schedule();
    });
}

void OfflineNote::back(const platform::HttpResponse& editie) {
    failures_ = 0;
    next_.cancel();
    kept_.online();
    if (band_) band_->removeFromParent();
    band_.reset();
    host_.weerVerbonden(editie);
}

}  // namespace news
