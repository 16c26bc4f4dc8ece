/*
 * Builds the news rows, handles taps on them and loads their thumbnails. A row from maakRij goes
 * to RowTaps::listen for its touches and to Thumbnails::add for its picture. Thumbnails keeps two
 * positions in one queue: asked_ runs ahead with the requests, next_ follows with what is shown.
 * Replies may come in any order, but rows are completed in the order in which they were added, and
 * only after start.
 */
#include "news/item_rows.h"

#include "news/feed_convert.h"
#include "news/scroll_list.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace news {

namespace {
constexpr double kThumbW = 80;
constexpr double kThumbH = 67;
constexpr double kFade = 0.3;
}  // namespace

// Takes the larger of the two ratios, so no edge of the frame stays bare. A picture of 160 x 100
// in 80 x 67 gets 0.67 and becomes 107.2 x 67. A size of zero gives 1 instead of a division by
// zero.
double coverScale(double pw, double ph, double fw, double fh) {
    if (pw <= 0 || ph <= 0) return 1;
    return pw / fw < ph / fh ? fw / pw : fh / ph;
}

Row maakRij(stage::Library& library, stage::Node& pane, const nieuwsitem& it, int klik, int cat, double y) {
    auto node = library.make("item");
    node->setPos(0, y);
    pane.addChild(node);
    if (auto tip = node->child("tip")) tip->setVisible(it.isTip());
    if (auto t = node->childAs<stage::TextField>("titel_txt")) t->setText(std::string(it.titel()));
    if (auto t = node->childAs<stage::TextField>("datumtijd_txt")) t->setText(std::string(it.pubdt()));
    if (auto f = node->child("flits")) f->setVisible(false);
    if (auto g = node->child("geenpic")) g->setVisible(false);
    node->setCacheAsBitmap(true);
    return {node, klik, cat};
}

void RowTaps::listen(const Row& row) {
    // The handlers hang on the node's own signals; a weak pointer keeps them from holding the node
    // alive.
    std::weak_ptr<stage::Node> weak = row.node;
    taps_.add(row.node->pressed().connect([this, weak](const stage::TouchEvent&) {
        auto node = weak.lock();
        if (!node || nav_.nav().Alklik) return;
        list_.rijcheck().start(node->child("flits"), node, list_.finger().y);
    }));
    const int cat = row.cat, klik = row.klik;
    taps_.add(row.node->released().connect([this, weak, cat, klik](const stage::TouchEvent&) {
        auto node = weak.lock();
        if (!node) return;
        node->setCacheAsBitmap(true);
        // isTap comes first, so that a release after a scroll never reaches beginTap and takes the
        // tap lock.
        if (!list_.rijcheck().isTap(*node) || !nav_.beginTap()) return;
        list_.rijcheck().stop();
        if (disarmList_) list_.disarm();
        openTick_ = list_.naOpenvertraging([this, weak, cat, klik] {
            auto n = weak.lock();
            if (n) {
                if (auto f = n->child("flits")) f->setVisible(false);
            }
            // The row may be gone after the delay; onShown_ still runs, with a null node, so it
            // must rely on klik and cat.
            if (onShown_) onShown_({n, klik, cat});
        });
        if (onTap_) onTap_({node, klik, cat});
    }));
}

Thumbnails::~Thumbnails() {
    clear();
}

void Thumbnails::clear() {
    for (const auto& [row, ticket] : inFlight_) pictures_.cancel(ticket);
    inFlight_.clear();
    queue_.clear();
    next_ = 0;
    asked_ = 0;
    started_ = false;
    // A reply that still arrives carries the old number and is ignored; its index would point into
    // another queue.
    ++generation_;
}

void Thumbnails::add(const Row& row, const std::string& address) {
    queue_.push_back({row, address, std::nullopt});
    ask();
}

void Thumbnails::start(std::function<void()> afterEach) {
    afterEach_ = std::move(afterEach);
    next_ = 0;
    started_ = true;
    next();
}

bool Thumbnails::none(const std::string& a) const {
    return undefinedIsNone_ ? isNoPicture(a) : (a.empty() || a.ends_with("id=0"));
}

void Thumbnails::showNoPicture(const Row& row, bool fade) {
    auto g = row.node->child("geenpic");
    if (!g) return;
    g->setVisible(true);
    if (fade) stage_.tweens().tween(g, stage::Prop::Alpha, stage::Ease::QuadOut, 0, 1, kFade);
}

// Rows without a picture are passed over and take none of the four places. Each reply frees one
// and calls this again.
void Thumbnails::ask() {
    while (inFlight_.size() < kInFlight && asked_ < queue_.size()) {
        const std::size_t index = asked_++;
        if (none(queue_[index].address)) continue;
        const auto generation = generation_;
        inFlight_[index] =
            pictures_.get(queue_[index].address, [this, index, generation](const platform::HttpResponse& r) {
                if (generation != generation_) return;
                inFlight_.erase(index);
                queue_[index].reply = r;
                next();
                ask();
            });
    }
}

// Shows, in build order, what has come; rows without a picture get their mark on their turn.
void Thumbnails::next() {
    if (!started_) return;
    while (next_ < queue_.size()) {
        Entry& e = queue_[next_];
        if (none(e.address)) {
            ++next_;
            showNoPicture(e.row, false);
            continue;
        }
        // Holds the order: if row 1 has its reply but row 0 has not, row 1 waits.
        if (!e.reply) return;
        // next_ moves on before the picture is shown, so done() is already true when afterEach_
        // runs for the last row. afterEach_ may also clear or extend the queue, so e is not used
        // after arrived.
        const std::size_t index = next_++;
        const auto generation = generation_;
        arrived(index, *e.reply);
        if (generation != generation_) return;  // the fill was dropped meanwhile
        queue_[index].reply.reset();
    }
}

void Thumbnails::arrived(std::size_t index, const platform::HttpResponse& r) {
    const Row& row = queue_[index].row;
    const auto image = r.ok ? codec_.decode(r.body) : std::nullopt;
    auto holder = row.node->find("fotokader.pic_mc");
    if (!image || !holder) {
        showNoPicture(row, true);
        return;
    }
    // The row is drawn live during the fade and cached again at its end. The closing callback
    // holds the node, so it exists until then.
    row.node->setCacheAsBitmap(false);
    holder->setAlpha(0);
    stage::replacePicture(*holder, *image, "foto");
    holder->setScale(coverScale(image->width, image->height, kThumbW, kThumbH));
    auto node = row.node;
    stage_.tweens().to(holder, stage::Prop::Alpha, 1, kFade, stage::Ease::QuadOut,
                       [node] { node->setCacheAsBitmap(true); });
    if (afterEach_) afterEach_();
}

}  // namespace news
