#include "news/front_page.h"

#include "edition/banners.h"
#include "news/feed_convert.h"
#include "news/feed_loader.h"
#include "news/finger.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "shell/appbasis.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

namespace {
constexpr int kBlocks = 4;
constexpr int kRowsPerBlock = 3;
constexpr double kThumbW = 80;
constexpr double kThumbH = 67;
constexpr double kFade = 0.3;
}  // namespace

double coverScale(double pw, double ph, double fw, double fh) {
    if (pw <= 0 || ph <= 0) return 1;
    return pw / fw < ph / fh ? fw / pw : fh / ph;
}

voorpaginavlak::voorpaginavlak(shell::appbasis& root, stage::Node::Ptr pane)
    : root_(root), pane_(std::move(pane)), slider_(std::make_unique<Slider>(root, pane_->child("slider"))) {
    for (int k = 1; k <= kBlocks; ++k) {
        if (auto h = kop(k)) h->setVisible(false);
    }
}

voorpaginavlak::~voorpaginavlak() {
    if (pictureRequest_) root_.device().http().cancel(*pictureRequest_);
}

stage::Node::Ptr voorpaginavlak::kop(int k) const {
    return pane_->child("catbalk" + std::to_string(k));
}

void voorpaginavlak::schrijfKoppen() {
    for (int k = 1; k <= kBlocks; ++k) {
        auto h = kop(k);
        if (!h) continue;
        if (auto t = h->childAs<stage::TextField>("categorie_txt")) {
            t->setText(root_.catnaam[static_cast<std::size_t>(k - 1)]);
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
    queue_.clear();
    nextPicture_ = 0;
    if (pictureRequest_) root_.device().http().cancel(*pictureRequest_);
    pictureRequest_.reset();
    ++fill_;
    catteller = 1;
    voorpagina(root_.catURL[0], root_.catby[0]);
}

void voorpaginavlak::voorpagina(const std::string& url, double y) {
    const int n = catteller;
    root_.startlader();
    voorpaginavul = root_.stage().now();
    attempts_ = 0;
    requestBlock(n, url, y);
}

void voorpaginavlak::requestBlock(int n, const std::string& url, double y) {
    const auto fill = fill_;
    root_.feeds().laden(
        root_.feeds().categorySource(url, 20),
        [this, n, y, fill](ItemDocument doc) {
            if (fill == fill_) blockLoaded(n, y, readItems(*doc));
        },
        [this, n, url, y, fill] {
            if (fill == fill_) blockFailed(n, url, y);
        });
}

void voorpaginavlak::blockFailed(int n, const std::string& url, double y) {
    if (n == 1) {
        root_.stoplader();
        root_.errorBericht(1);
        return;
    }
    if (attempts_ >= kRetries) {
        // Built from what the block already has, so the fill goes on.
        blockLoaded(n, y, root_.lijsten[static_cast<std::size_t>(n)]);
        return;
    }
    const double wait = 1000.0 * (1 << attempts_);
    ++attempts_;
    const auto fill = fill_;
    retry_ = stage::Delay(root_.stage().scheduler(), wait, [this, n, url, y, fill] {
        if (fill == fill_) requestBlock(n, url, y);
    });
}

void voorpaginavlak::blockLoaded(int n, double y, itemlijst items) {
    root_.lijsten[static_cast<std::size_t>(n)] = std::move(items);
    if (auto h = kop(n)) h->setVisible(true);
    if (const int slot = root_.bannerNaBlok[static_cast<std::size_t>(n - 1)]; slot >= 0) {
        root_.banners().toon(static_cast<std::size_t>(slot));
    }
    root_.vplader(n + 1);
    buildRows(n, y);
    if (auto h = kop(n)) pane_->bringToFront(*h);
    if (n == 1) laadfase1 = true;
    if (n < kBlocks) {
        catteller = n + 1;
        voorpagina(root_.catURL[static_cast<std::size_t>(n)], root_.catby[static_cast<std::size_t>(n)]);
        return;
    }
    fillDone();
}

void voorpaginavlak::buildRows(int n, double y) {
    const auto& list = root_.lijsten[static_cast<std::size_t>(n)];
    const std::size_t count = std::min<std::size_t>(kRowsPerBlock, list.size());
    for (std::size_t i = 0; i < count; ++i) {
        const nieuwsitem& it = list[i];
        auto node = root_.library().make("item");
        node->setPos(0, y);
        pane_->addChild(node);
        if (auto tip = node->child("tip")) tip->setVisible(it.isTip());
        if (auto t = node->childAs<stage::TextField>("titel_txt")) t->setText(it.titel);
        if (auto t = node->childAs<stage::TextField>("datumtijd_txt")) t->setText(it.pubdt);
        if (auto f = node->child("flits")) f->setVisible(false);
        if (auto g = node->child("geenpic")) g->setVisible(false);
        Row row{node, static_cast<int>(i), n};
        vpi_.push_back(row);
        listenToRow(row);
        y += node->height();
        queue_.push_back({row, it.smallpic});
        node->setCacheAsBitmap(true);
    }
}

void voorpaginavlak::fillDone() {
    VPplaatjes();
    root_.stoplader();
    root_.vschermWeg();
    ladenklaar = true;
    root_.interkeus = "los";
    if (auto list = root_.scrolllijst()) {
        list->setMouseEnabled(true);
        list->setMouseChildren(true);
        list->setX(0);
    }
    if (auto bar = root_.bovenbalk()) bar->setX(0);
    root_.lijst().arm();
    if (auto logo = root_.startlogo()) {
        root_.stage().tweens().to(logo, stage::Prop::Alpha, 0, 0.5, stage::Ease::QuadOut,
                                  [this] { root_.logoUit(); });
    }
}

// A press shows the highlight while the finger stays within the tap band; a release that is still a
// tap locks taps and opens the row's article after 700 ms.
void voorpaginavlak::listenToRow(const Row& row) {
    std::weak_ptr<stage::Node> weak = row.node;
    row.node->pressed().connect([this, weak](const stage::TouchEvent&) {
        auto node = weak.lock();
        if (!node || root_.Alklik) return;
        root_.lijst().rijcheck().start(node->child("flits"), node, fingerOnCanvas(root_).y);
    });
    const int cat = row.cat, klik = row.klik;
    row.node->released().connect([this, weak, cat, klik](const stage::TouchEvent&) {
        auto node = weak.lock();
        if (!node) return;
        node->setCacheAsBitmap(true);
        auto& list = root_.lijst();
        if (!list.rijcheck().isTap(*node) || root_.Alklik) return;
        root_.Alklik = true;
        list.rijcheck().stop();
        list.disarm();
        list.eenklik().reset();
        list.eenklik().start();
        openTick_ = list.eenklik().ticked().connect([this, weak] {
            root_.lijst().eenklik().stop();
            openTick_.disconnect();
            if (auto n = weak.lock()) {
                if (auto f = n->child("flits")) f->setVisible(false);
            }
            if (onShown) onShown();
        });
        if (onOpen) onOpen(cat, klik);
    });
}

void voorpaginavlak::VPplaatjes() {
    nextPicture_ = 0;
    nextPicture();
}

void voorpaginavlak::showNoPicture(const Row& row, bool fade) {
    auto g = row.node->child("geenpic");
    if (!g) return;
    g->setVisible(true);
    if (fade) root_.stage().tweens().tween(g, stage::Prop::Alpha, stage::Ease::QuadOut, 0, 1, kFade);
}

void voorpaginavlak::nextPicture() {
    while (nextPicture_ < queue_.size()) {
        const auto& q = queue_[nextPicture_];
        if (!isNoPicture(q.address)) break;
        showNoPicture(q.row, false);
        ++nextPicture_;
    }
    if (nextPicture_ >= queue_.size()) return;
    const std::size_t index = nextPicture_++;
    const auto fill = fill_;
    pictureRequest_ = root_.device().http().get(queue_[index].address,
                                                [this, index, fill](const platform::HttpResponse& r) {
                                                    pictureRequest_.reset();
                                                    if (fill != fill_) return;
                                                    pictureArrived(index, r);
                                                    nextPicture();
                                                });
}

void voorpaginavlak::pictureArrived(std::size_t index, const platform::HttpResponse& r) {
    const Row& row = queue_[index].row;
    const auto image = r.ok ? root_.device().codec().decode(r.body) : std::nullopt;
    auto holder = row.node->find("fotokader.pic_mc");
    if (!image || !holder) {
        showNoPicture(row, true);
        return;
    }
    row.node->setCacheAsBitmap(false);
    holder->setAlpha(0);
    holder->removeAllChildren();
    auto pic = stage::Picture::make(*image, "foto");
    pic->setSmoothing(true);
    holder->addChild(pic);
    holder->setScale(1);
    holder->setScale(coverScale(image->width, image->height, kThumbW, kThumbH));
    auto node = row.node;
    root_.stage().tweens().to(holder, stage::Prop::Alpha, 1, kFade, stage::Ease::QuadOut,
                              [node] { node->setCacheAsBitmap(true); });
    for (int k = 1; k <= kBlocks; ++k) {
        if (auto h = kop(k)) pane_->bringToFront(*h);
    }
}

}  // namespace news
