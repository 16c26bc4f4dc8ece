/*
 * Fills the front page with four blocks of a header and up to three rows, built one after another.
 * start asks for every block's list at once; voorpagina then takes each block in turn, using its
 * early reply or waiting for it, and blockLoaded passes on to nextBlock until fillDone starts the
 * pictures and opens the page to touch. Callbacks carry the fill_ they were made under and do
 * nothing once a newer start has raised it. Blocks count from 1: the address, position, early
 * reply and error arrays are indexed by n - 1, but host_.lijsten() by n itself.
 */
#include "news/front_page.h"

#include "news/article_view.h"
#include "news/banners.h"
#include "news/feed_convert.h"
#include "news/feed_loader.h"
#include "news/picture_cache.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

namespace {
constexpr int kBlocks = 4;
constexpr int kRowsPerBlock = 3;
// Sizes only the area of a block's error message; rows that are built take their height from their
// own node.
constexpr double kRowHeight = 68;
constexpr const char* kBlokBericht = "Deze categorie kan nu niet worden geladen.";
}  // namespace

voorpaginavlak::voorpaginavlak(stage::Stage& stage, const platform::ImageCodec& codec,
                               stage::Library& library, PictureCache& pictures, Finger finger,
                               state::NavigatieOps& nav, state::LaderOps& lader, FrontPageHost& host,
                               SliderHost& slider, ScrollList& list, FeedLoader& feeds, ArticleView& artikel,
                               stage::Node::Ptr pane)
    : stage_(stage),
      library_(library),
      nav_(nav),
      lader_(lader),
      host_(host),
      list_(list),
      feeds_(feeds),
      artikel_(artikel),
      pane_(std::move(pane)),
      slider_(std::make_unique<Slider>(stage, codec, library, pictures, finger, nav, slider,
                                       pane_->child("slider"), [this](int n) { vanuitSlider(n); })),
      taps_(
          nav, list, [this](const Row& r) { artikel_.open(r.cat, r.klik); },
          [this](const Row&) { artikel_.show(state::Scherm::artikelVoorpagina); }),
      plaatjes_(pictures, codec, stage, true) {
    // Each header stays hidden until blockLoaded shows it, so that no title stands above a block
    // still waiting for its first list.
    for (int k = 1; k <= kBlocks; ++k) {
        if (auto h = kop(k)) h->setVisible(false);
    }
}

// Defaulted here, where slider.h is included, as destroying the unique_ptr to Slider needs the
// complete type.
voorpaginavlak::~voorpaginavlak() = default;

void voorpaginavlak::attachBanners(Banners& banners) {
    banners_ = &banners;
    slider_->attachBanners(banners);
}

void voorpaginavlak::laadBanners() {
    if (banners_) banners_->perBH(0);
}

void voorpaginavlak::bannersWeg() {
    if (banners_) banners_->weg();
}

void voorpaginavlak::vulslider() {
    feeds_.vulslider();
}

// A tap that beginTap refuses changes nothing. Otherwise the list is halted and disarmed before
// the article opens, and the change of screen is left to the list's opening delay.
void voorpaginavlak::vanuitSlider(int n) {
    if (!nav_.beginTap()) return;
    list_.rijcheck().stop();
    list_.disarm();
    sliderTick_ = list_.naOpenvertraging([this] { artikel_.show(state::Scherm::artikelVoorpagina); });
    artikel_.open(kSliderList, n);
}

stage::Node::Ptr voorpaginavlak::kop(int k) const {
    return pane_->child("catbalk" + std::to_string(k));
}

void voorpaginavlak::schrijfKoppen() {
    for (int k = 1; k <= kBlocks; ++k) {
        auto h = kop(k);
        if (!h) continue;
        if (auto t = h->childAs<stage::TextField>("categorie_txt")) {
            t->setText(host_.herstart().catnaam[static_cast<std::size_t>(k - 1)]);
            t->setBold(true);
        }
    }
}

// Moves the header to y and returns where the rows below it begin, 3 units up into the header: y
// 100 and height 30 give 127. A missing header takes no room, so y comes back as it was.
double voorpaginavlak::plaatsKop(int k, double y) {
    auto h = kop(k);
    if (!h) return y;
    h->setY(y);
    return y + h->height() - 3;
}

// The same sum as in plaatsKop, read from where the first header stands now; the two have to
// change together.
double voorpaginavlak::eersteRij() const {
    auto h = kop(1);
    return h ? h->y() + h->height() - 3 : 0;
}

void voorpaginavlak::start() {
    // Rows of an earlier fill go; a new fill starts with an empty picture queue.
    for (const auto& r : vpi_) r.node->removeFromParent();
    // Cleared only after the loop above, which finds the old row nodes through this list.
    vpi_.clear();
    plaatjes_.clear();
    for (auto& f : blokfout_) f.reset();
    // Raised before anything is requested, so that replies and delays of an earlier fill no longer
    // match and are dropped.
    ++fill_;
    catteller_ = 1;
    // Every block's list is asked for at once; each is still built in its turn.
    for (int n = 1; n <= kBlocks; ++n) {
        if (const auto& url = host_.herstart().catURL[static_cast<std::size_t>(n - 1)]; !url.empty())
            prefetch(n, url);
    }
    voorpagina(host_.herstart().catURL[0], host_.indeling().catby[0]);
}

void voorpaginavlak::prefetch(int n, const std::string& url) {
    auto& early = early_[static_cast<std::size_t>(n - 1)];
    // Assigned whole, so that no reply of an earlier fill lingers in the slot.
    early = Early{url};
    const auto fill = fill_;
    auto arrived = [this, n, fill](std::optional<itemlijst> items) {
        if (fill != fill_) return;
        auto& e = early_[static_cast<std::size_t>(n - 1)];
        e.in = true;
        e.items = std::move(items);
        // Kept for a failed reply: blockFailed counts its wait from this moment rather than from
        // the block's turn.
        e.atMs = stage_.now();
        // If the block's turn has already come, it is waiting for this reply; if not, the reply
        // stays in the slot until requestBlock finds it.
        if (e.awaited) useEarly(n);
    };
    feeds_.laden(
        feeds_.categorySource(url, 20), [arrived](itemlijst items) { arrived(std::move(items)); },
        [arrived] { arrived(std::nullopt); });
}

// The block's turn has come and its early reply is in: it is used as a reply of its own.
void voorpaginavlak::useEarly(int n) {
    auto& e = early_[static_cast<std::size_t>(n - 1)];
    e.awaited = false;
    const auto fill = fill_;
    const double y = e.y;
    // Passed through the scheduler rather than called directly, which would nest each block's
    // build inside the one before when all lists are already in.
    handOver_ = stage::Delay(stage_.scheduler(), 0, [this, n, y, fill] {
        if (fill != fill_) return;
        auto& early = early_[static_cast<std::size_t>(n - 1)];
        auto items = std::move(early.items);
        const std::string url = early.url;
        const double failedAt = early.atMs;
        // Emptied before the block is built: with no url in the slot, requestBlock cannot take the
        // same reply twice.
        early = Early{};
        if (items) {
            blockLoaded(n, y, std::move(*items));
        } else {
            blockFailed(n, url, y, failedAt);
        }
    });
}

void voorpaginavlak::voorpagina(const std::string& url, double y) {
    const int n = catteller_;
    if (url.empty()) {
        // A block without a category is left out: no header, no request, no message. Its hidden
        // header and banner row go to the top, so that the list ends where what shows ends.
        if (auto h = kop(n)) h->setY(0);
        if (const int slot = host_.indeling().bannerNaBlok[static_cast<std::size_t>(n - 1)];
            slot >= 0 && banners_) {
            if (static_cast<std::size_t>(slot) < banners_->rows().size())
                banners_->rows()[static_cast<std::size_t>(slot)]->setY(0);
        }
        lader_.vplader(n + 1);
        nextBlock(n);
        return;
    }
    lader_.startlader();
    voorpaginavul_ = stage_.now();
    // One counter is enough, as only one block at a time has its turn; it starts afresh for each.
    attempts_ = 0;
    requestBlock(n, url, y);
}

void voorpaginavlak::requestBlock(int n, const std::string& url, double y) {
    // The first ask of a block takes the list asked for when the fill began.
    if (auto& e = early_[static_cast<std::size_t>(n - 1)]; attempts_ == 0 && !e.url.empty() && e.url == url) {
        // The position is stored because prefetch did not have it; useEarly reads it back when the
        // list is used.
        e.y = y;
        e.awaited = true;
        if (e.in) useEarly(n);
        return;
    }
    const auto fill = fill_;
    feeds_.laden(
        feeds_.categorySource(url, 20),
        [this, n, y, fill](itemlijst items) {
            if (fill == fill_) blockLoaded(n, y, std::move(items));
        },
        [this, n, url, y, fill] {
            if (fill == fill_) blockFailed(n, url, y);
        });
}

void voorpaginavlak::blockFailed(int n, const std::string& url, double y, std::optional<double> failedAt) {
    // The page is not built without its first block: nextBlock is not called, so lists fetched
    // early for the other blocks go unused.
    if (n == 1) {
        lader_.stoplader();
        host_.errorBericht(1);
        return;
    }
    if (attempts_ >= kRetries) {
        // Built from what the block already has, so the fill goes on; a block with nothing says so.
        const bool leeg = host_.lijsten()[static_cast<std::size_t>(n)].empty();
        const auto fill = fill_;
        // Passed by value, so that vulLijst receives a copy and not the very list it is replacing.
        blockLoaded(n, y, host_.lijsten()[static_cast<std::size_t>(n)]);
        // blockLoaded has gone on to the following blocks by now, hence the emptiness noted
        // beforehand and the second look at fill_.
        if (leeg && fill == fill_) toonBlokfout(n, url, y);
        return;
    }
    // Counted from the failing reply, which may have come before the block's turn.
    const double now = stage_.now();
    // The wait doubles with each attempt: 1000 ms, then 2000, then 4000. An early reply that
    // failed at 5000 and is handled at 5400 leaves 600 ms to wait; handled at 7000, it is retried
    // without further waiting.
    const double wait = std::max(0.0, failedAt.value_or(now) + 1000.0 * (1 << attempts_) - now);
    // A raised count also makes requestBlock pass over the early slot and load anew.
    ++attempts_;
    const auto fill = fill_;
    retry_ = stage::Delay(stage_.scheduler(), wait, [this, n, url, y, fill] {
        if (fill == fill_) requestBlock(n, url, y);
    });
}

// The block's own area says it cannot be loaded now; tries come while the front page is in front.
void voorpaginavlak::toonBlokfout(int n, const std::string& url, double y) {
    auto& fout = blokfout_[static_cast<std::size_t>(n - 1)];
    const auto fill = fill_;
    fout = std::make_unique<LoadState>(stage_.scheduler(), library_, lader_, [this, n, url, y, fill] {
        if (fill != fill_ || nav_.nav().scherm != state::Scherm::voorpagina) return;
        auto& f = *blokfout_[static_cast<std::size_t>(n - 1)];
        f.loading();
        feeds_.laden(
            feeds_.categorySource(url, 20),
            [this, n, y, fill](itemlijst items) {
                // The fill may have been replaced while this request was out, and start clears the
                // blokfout_ entries, so the check has to come before the entry is used.
                if (fill != fill_) return;
                blokfout_[static_cast<std::size_t>(n - 1)]->loaded();
                // Only the block's own part of blockLoaded is repeated. The fill has already moved
                // on, so calling nextBlock here would build the later blocks a second time.
                host_.vulLijst(static_cast<std::size_t>(n), std::move(items));
                buildRows(n, y);
                if (auto h = kop(n)) pane_->bringToFront(*h);
            },
            [this, n, fill] {
                if (fill == fill_) blokfout_[static_cast<std::size_t>(n - 1)]->failed(kBlokBericht);
            });
    });
    fout->place(pane_, {0, y, 320, kRowsPerBlock * kRowHeight});
    // The load has already failed when this is made, so the message shows at once instead of a
    // loading state.
    fout->failed(kBlokBericht);
}

void voorpaginavlak::blockLoaded(int n, double y, itemlijst items) {
    // The list goes to the host first, because buildRows reads it back from there.
    host_.vulLijst(static_cast<std::size_t>(n), std::move(items));
    if (auto h = kop(n)) h->setVisible(true);
    if (const int slot = host_.indeling().bannerNaBlok[static_cast<std::size_t>(n - 1)]; slot >= 0) {
        if (banners_) banners_->toon(static_cast<std::size_t>(slot));
    }
    lader_.vplader(n + 1);
    buildRows(n, y);
    // Done after buildRows, as the new rows would otherwise cover the part of the header they
    // overlap.
    if (auto h = kop(n)) pane_->bringToFront(*h);
    nextBlock(n);
}

// The finished block's number is also the array index of the next one: after block 1, index 1
// holds block 2. After block 4 the fill ends.
void voorpaginavlak::nextBlock(int n) {
    if (n < kBlocks) {
        catteller_ = n + 1;
        voorpagina(host_.herstart().catURL[static_cast<std::size_t>(n)],
                   host_.indeling().catby[static_cast<std::size_t>(n)]);
        return;
    }
    fillDone();
}

// Rows are stacked by their real heights: from y 100, rows 68 high stand at 100, 168 and 236. A
// shorter list gives fewer rows, an empty one none.
void voorpaginavlak::buildRows(int n, double y) {
    const auto& list = host_.lijsten()[static_cast<std::size_t>(n)];
    const std::size_t count = std::min<std::size_t>(kRowsPerBlock, list.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Row row = maakRij(library_, *pane_, list[i], static_cast<int>(i), n, y);
        vpi_.push_back(row);
        taps_.listen(row);
        y += row.node->height();
        // Only queued here; during a fill, loading starts in fillDone, once the last block has had
        // its turn.
        plaatjes_.add(row, std::string(list[i].smallpic()));
    }
}

void voorpaginavlak::fillDone() {
    VPplaatjes();
    lader_.stoplader();
    host_.vschermWeg();
    ladenklaar_ = true;
    nav_.setGebaar(state::Gebaar::los);
    if (auto list = host_.scrolllijstNode()) {
        list->setMouseEnabled(true);
        list->setMouseChildren(true);
        list->setX(0);
    }
    if (auto bar = host_.bovenbalkNode()) bar->setX(0);
    list_.arm();
    if (auto logo = host_.startlogo()) {
        // The logo is switched off only when its fade has ended; the callback uses this object
        // later on, hence the guard.
        stage_.tweens().to(logo, stage::Prop::Alpha, 0, 0.5, stage::Ease::QuadOut,
                           leven_.guard([this] { host_.logoUit(); }));
    }
}

void voorpaginavlak::VPplaatjes() {
    // Headers stay above the rows they overlap.
    plaatjes_.start([this] {
        for (int k = 1; k <= kBlocks; ++k) {
            if (auto h = kop(k)) pane_->bringToFront(*h);
        }
        // Tells the listener only when a handler is set and compleet() holds at the time of this
        // call.
        if (compleet() && naCompleet_) naCompleet_();
    });
}

}  // namespace news
