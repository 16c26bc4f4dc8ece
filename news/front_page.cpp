#include "news/front_page.h"

#include "news/banners.h"
#include "news/feed_convert.h"
#include "news/feed_loader.h"
#include "news/picture_cache.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "shell/appbasis.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

namespace {
constexpr int kBlocks = 4;
constexpr int kRowsPerBlock = 3;
}  // namespace

voorpaginavlak::voorpaginavlak(shell::appbasis& root, stage::Node::Ptr pane)
    : root_(root),
      pane_(std::move(pane)),
      slider_(std::make_unique<Slider>(root, pane_->child("slider"))),
      taps_(
          root, root.scrollList(),
          [this](const Row& r) {
              if (onOpen) onOpen(r.cat, r.klik);
          },
          [this](const Row&) {
              if (onShown) onShown();
          }),
      plaatjes_(root.pictures(), root.device().codec(), root.stage(), true) {
    for (int k = 1; k <= kBlocks; ++k) {
        if (auto h = kop(k)) h->setVisible(false);
    }
}

voorpaginavlak::~voorpaginavlak() = default;

stage::Node::Ptr voorpaginavlak::kop(int k) const {
    return pane_->child("catbalk" + std::to_string(k));
}

void voorpaginavlak::schrijfKoppen() {
    for (int k = 1; k <= kBlocks; ++k) {
        auto h = kop(k);
        if (!h) continue;
        if (auto t = h->childAs<stage::TextField>("categorie_txt")) {
            t->setText(root_.herstart().catnaam[static_cast<std::size_t>(k - 1)]);
            t->setBold(true);
        }
    }
}

double voorpaginavlak::plaatsKop(int k, double y) {
    auto h = kop(k);
    if (!h) return y;
    h->setY(y);
    return y + h->height() - 3;
}

double voorpaginavlak::eersteRij() const {
    auto h = kop(1);
    return h ? h->y() + h->height() - 3 : 0;
}

void voorpaginavlak::start() {
    // Rows of an earlier fill go; a new fill starts with an empty picture queue.
    for (const auto& r : vpi_) r.node->removeFromParent();
    vpi_.clear();
    plaatjes_.clear();
    ++fill_;
    catteller = 1;
    // Every block's list is asked for at once; each is still built in its turn.
    for (int n = 1; n <= kBlocks; ++n) prefetch(n, root_.herstart().catURL[static_cast<std::size_t>(n - 1)]);
    voorpagina(root_.herstart().catURL[0], root_.indeling().catby[0]);
}

void voorpaginavlak::prefetch(int n, const std::string& url) {
    auto& early = early_[static_cast<std::size_t>(n - 1)];
    early = Early{url};
    const auto fill = fill_;
    auto arrived = [this, n, fill](std::optional<itemlijst> items) {
        if (fill != fill_) return;
        auto& e = early_[static_cast<std::size_t>(n - 1)];
        e.in = true;
        e.items = std::move(items);
        e.atMs = root_.stage().now();
        if (e.awaited) useEarly(n);
    };
    root_.feeds().laden(
        root_.feeds().categorySource(url, 20), [arrived](itemlijst items) { arrived(std::move(items)); },
        [arrived] { arrived(std::nullopt); });
}

// The block's turn has come and its early reply is in: it is used as a reply of its own.
void voorpaginavlak::useEarly(int n) {
    auto& e = early_[static_cast<std::size_t>(n - 1)];
    e.awaited = false;
    const auto fill = fill_;
    const double y = e.y;
    handOver_ = stage::Delay(root_.stage().scheduler(), 0, [this, n, y, fill] {
        if (fill != fill_) return;
        auto& early = early_[static_cast<std::size_t>(n - 1)];
        auto items = std::move(early.items);
        const std::string url = early.url;
        const double failedAt = early.atMs;
        early = Early{};
        if (items) {
            blockLoaded(n, y, std::move(*items));
        } else {
            blockFailed(n, url, y, failedAt);
        }
    });
}

void voorpaginavlak::voorpagina(const std::string& url, double y) {
    const int n = catteller;
    root_.startlader();
    voorpaginavul = root_.stage().now();
    attempts_ = 0;
    requestBlock(n, url, y);
}

void voorpaginavlak::requestBlock(int n, const std::string& url, double y) {
    // The first ask of a block takes the list asked for when the fill began.
    if (auto& e = early_[static_cast<std::size_t>(n - 1)]; attempts_ == 0 && !e.url.empty() && e.url == url) {
        e.y = y;
        e.awaited = true;
        if (e.in) useEarly(n);
        return;
    }
    const auto fill = fill_;
    root_.feeds().laden(
        root_.feeds().categorySource(url, 20),
        [this, n, y, fill](itemlijst items) {
            if (fill == fill_) blockLoaded(n, y, std::move(items));
        },
        [this, n, url, y, fill] {
            if (fill == fill_) blockFailed(n, url, y);
        });
}

void voorpaginavlak::blockFailed(int n, const std::string& url, double y, std::optional<double> failedAt) {
    if (n == 1) {
        root_.stoplader();
        root_.errorBericht(1);
        return;
    }
    if (attempts_ >= kRetries) {
        // Built from what the block already has, so the fill goes on.
        blockLoaded(n, y, root_.lijsten()[static_cast<std::size_t>(n)]);
        return;
    }
    // Counted from the failing reply, which may have come before the block's turn.
    const double now = root_.stage().now();
    const double wait = std::max(0.0, failedAt.value_or(now) + 1000.0 * (1 << attempts_) - now);
    ++attempts_;
    const auto fill = fill_;
    retry_ = stage::Delay(root_.stage().scheduler(), wait, [this, n, url, y, fill] {
        if (fill == fill_) requestBlock(n, url, y);
    });
}

void voorpaginavlak::blockLoaded(int n, double y, itemlijst items) {
    root_.vulLijst(static_cast<std::size_t>(n), std::move(items));
    if (auto h = kop(n)) h->setVisible(true);
    if (const int slot = root_.indeling().bannerNaBlok[static_cast<std::size_t>(n - 1)]; slot >= 0) {
        root_.banners().toon(static_cast<std::size_t>(slot));
    }
    root_.vplader(n + 1);
    buildRows(n, y);
    if (auto h = kop(n)) pane_->bringToFront(*h);
    if (n == 1) laadfase1 = true;
    if (n < kBlocks) {
        catteller = n + 1;
        voorpagina(root_.herstart().catURL[static_cast<std::size_t>(n)],
                   root_.indeling().catby[static_cast<std::size_t>(n)]);
        return;
    }
    fillDone();
}

void voorpaginavlak::buildRows(int n, double y) {
    const auto& list = root_.lijsten()[static_cast<std::size_t>(n)];
    const std::size_t count = std::min<std::size_t>(kRowsPerBlock, list.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Row row = maakRij(root_.library(), *pane_, list[i], static_cast<int>(i), n, y);
        vpi_.push_back(row);
        taps_.listen(row);
        y += row.node->height();
        plaatjes_.add(row, list[i].smallpic);
    }
}

void voorpaginavlak::fillDone() {
    VPplaatjes();
    root_.stoplader();
    root_.vschermWeg();
    ladenklaar = true;
    root_.setGebaar(state::Gebaar::los);
    if (auto list = root_.scrolllijstNode()) {
        list->setMouseEnabled(true);
        list->setMouseChildren(true);
        list->setX(0);
    }
    if (auto bar = root_.bovenbalkNode()) bar->setX(0);
    root_.scrollList().arm();
    if (auto logo = root_.startlogo()) {
        root_.stage().tweens().to(logo, stage::Prop::Alpha, 0, 0.5, stage::Ease::QuadOut,
                                  [this] { root_.logoUit(); });
    }
}

void voorpaginavlak::VPplaatjes() {
    // Headers stay above the rows they overlap.
    plaatjes_.start([this] {
        for (int k = 1; k <= kBlocks; ++k) {
            if (auto h = kop(k)) pane_->bringToFront(*h);
        }
    });
}

}  // namespace news
