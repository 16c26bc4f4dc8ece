#include "news/item_rows.h"

#include "news/feed_convert.h"
#include "news/finger.h"
#include "news/scroll_list.h"
#include "shell/appbasis.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

namespace {
constexpr double kThumbW = 80;
constexpr double kThumbH = 67;
constexpr double kFade = 0.3;
}  // namespace

double coverScale(double pw, double ph, double fw, double fh) {
    if (pw <= 0 || ph <= 0) return 1;
    return pw / fw < ph / fh ? fw / pw : fh / ph;
}

Row maakRij(shell::appbasis& root, stage::Node& pane, const nieuwsitem& it, int klik, int cat, double y) {
    auto node = root.library().make("item");
    node->setPos(0, y);
    pane.addChild(node);
    if (auto tip = node->child("tip")) tip->setVisible(it.isTip());
    if (auto t = node->childAs<stage::TextField>("titel_txt")) t->setText(it.titel);
    if (auto t = node->childAs<stage::TextField>("datumtijd_txt")) t->setText(it.pubdt);
    if (auto f = node->child("flits")) f->setVisible(false);
    if (auto g = node->child("geenpic")) g->setVisible(false);
    node->setCacheAsBitmap(true);
    return {node, klik, cat};
}

void RowTaps::listen(const Row& row) {
    std::weak_ptr<stage::Node> weak = row.node;
    row.node->pressed().connect([this, weak](const stage::TouchEvent&) {
        auto node = weak.lock();
        if (!node || root_.nav().Alklik) return;
        root_.scrollList().rijcheck().start(node->child("flits"), node, fingerOnCanvas(root_).y);
    });
    const int cat = row.cat, klik = row.klik;
    row.node->released().connect([this, weak, cat, klik](const stage::TouchEvent&) {
        auto node = weak.lock();
        if (!node) return;
        node->setCacheAsBitmap(true);
        auto& list = root_.scrollList();
        if (!list.rijcheck().isTap(*node) || !root_.beginTap()) return;
        list.rijcheck().stop();
        if (disarmList_) list.disarm();
        list.eenklik().reset();
        list.eenklik().start();
        openTick_ = list.eenklik().ticked().connect([this, weak, cat, klik] {
            root_.scrollList().eenklik().stop();
            openTick_.disconnect();
            auto n = weak.lock();
            if (n) {
                if (auto f = n->child("flits")) f->setVisible(false);
            }
            if (onShown) onShown({n, klik, cat});
        });
        if (onTap) onTap({node, klik, cat});
    });
}

Thumbnails::~Thumbnails() {
    clear();
}

void Thumbnails::clear() {
    if (request_) root_.device().http().cancel(*request_);
    request_.reset();
    queue_.clear();
    next_ = 0;
    started_ = false;
    ++generation_;
}

void Thumbnails::start(std::function<void()> afterEach) {
    afterEach_ = std::move(afterEach);
    next_ = 0;
    started_ = true;
    next();
}

void Thumbnails::showNoPicture(const Row& row, bool fade) {
    auto g = row.node->child("geenpic");
    if (!g) return;
    g->setVisible(true);
    if (fade) root_.stage().tweens().tween(g, stage::Prop::Alpha, stage::Ease::QuadOut, 0, 1, kFade);
}

void Thumbnails::next() {
    auto none = [this](const std::string& a) {
        return undefinedIsNone_ ? isNoPicture(a) : (a.empty() || a.ends_with("id=0"));
    };
    while (next_ < queue_.size() && none(queue_[next_].address)) showNoPicture(queue_[next_++].row, false);
    if (next_ >= queue_.size()) return;
    const std::size_t index = next_++;
    const auto generation = generation_;
    request_ = root_.device().http().get(queue_[index].address,
                                         [this, index, generation](const platform::HttpResponse& r) {
                                             request_.reset();
                                             if (generation != generation_) return;
                                             arrived(index, r);
                                             next();
                                         });
}

void Thumbnails::arrived(std::size_t index, const platform::HttpResponse& r) {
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
    if (afterEach_) afterEach_();
}

}  // namespace news
