/*
 * Fills the list of categories and the window behind it, which holds either one category's items
 * with banners or the offers. A choice fills the window straight away and brings it into view in a
 * second step. Each fill starts in beginFill, which raises fill_; loads that finish later compare
 * their copy of that number and drop out when another fill or verlaten has come between. A
 * category is loaded once and built in one go by bouw, while offers are added one by one, each
 * waiting for the picture of the one before.
 */
#include "news/category_window.h"

#include "edition/advert_name.h"
#include "edition/statistics.h"
#include "news/article_view.h"
#include "news/banners.h"
#include "news/feed_convert.h"
#include "news/feed_loader.h"
#include "news/pane.h"
#include "news/picture_cache.h"
#include "news/scroll_list.h"
#include "stage/picture.h"
#include "stage/text_field.h"
#include "state/helpers.h"
#include "state/layout.h"

namespace news {

namespace {
constexpr double kFade = 0.3;
using state::kRest;
// Subtracted with kRowsTop from the screen height to size the area for the ring and the failure
// message: a height of 480 leaves 480 - 66.67 - 20 = 393.33.
constexpr double kTopBar = 66.67;

// A node without the field is left as it is.
void setText(const stage::Node::Ptr& n, const char* field, const std::string& text, bool bold = false) {
    if (auto t = n->childAs<stage::TextField>(field)) {
        t->setText(text);
        if (bold) t->setBold(true);
    }
}
}  // namespace

CategoryWindow::CategoryWindow(platform::Device& device, stage::Library& library, state::NavigatieOps& nav,
                               state::LaderOps& lader, CategoryWindowHost& host, PictureCache& pictures,
                               FeedLoader& feeds, Banners& banners, ScrollList& list,
                               edition::Statistics& statistieken, ArticleView& artikel,
                               stage::Node::Ptr keuze, stage::Node::Ptr venster)
    : device_(device),
      stage_(device.stage()),
      library_(library),
      navigatie_(nav),
      lader_(lader),
      host_(host),
      feeds_(feeds),
      banners_(banners),
      artikel_(artikel),
      list_(list),
      statistieken_(statistieken),
      keuze_(std::move(keuze)),
      venster_(std::move(venster)),
      // Choosing: the window fills at once and shows when the 700 ms have passed.
      keuzeTaps_(
          nav, list,
          [this](const Row& r) {
              // The screen is set before the fill starts, because the retry callback of laadstaat_
              // does nothing unless the category screen is current.
              navigatie_.setScherm(state::Scherm::categorie);
              navigatie_.kiesCategorie(r.klik);
              vulCatvenster(r.klik);
          },
          [this](const Row&) {
              navigatie_.endTap();
              toonVlak(keuze_.get(), false);
              // Both panes share this list, so its scroll position from the choice is reset before
              // the window appears.
              list_.lijst().setY(kRest);
              toonVlak(venster_.get(), true);
          },
          false),
      rijTaps_(
          nav, list, [this](const Row& r) { artikel_.open(kCategoryList, r.klik); },
          [this](const Row&) { artikel_.show(state::Scherm::artikelCategorie); }),
      plaatjes_(pictures, device.codec(), device.stage(), false),
      laadstaat_(device.stage().scheduler(), library, lader, [this] {
          // A try comes only while the window's message shows in front.
          if (navigatie_.nav().scherm != state::Scherm::categorie) return;
          // Offers start again with a whole new fill, whereas a category repeats only its load,
          // keeping the banner order and sending no second report.
          if (navigatie_.nav().sp == state::CatModus::add) {
              vulAanbiedingen();
              return;
          }
          if (!navigatie_.nav().huidigCat) return;
          const auto i = static_cast<std::size_t>(*navigatie_.nav().huidigCat);
          if (i < host_.editie().categorieNaamArray.size()) laadCategorie(i);
      }) {}

void CategoryWindow::vulCatKeus() {
    keuze_->removeAllChildren();
    keuzeRijen_.clear();
    auto kop = library_.make("categorie");
    keuze_->addChild(kop);
    setText(kop, "catbalk1.categorie_txt", "Categorieën", true);
    kop->setCacheAsBitmap(true);
    double y = kRowsTop;
    for (std::size_t i = 0; i < host_.editie().categorieNaamArray.size(); ++i) {
        auto node = library_.make("categorieK");
        node->setPos(0, y);
        // The row goes in just under the header, which stays the last child and so is drawn on
        // top: with only the header present the index is 0, with one row added it is 1.
        keuze_->addChildAt(node, keuze_->numChildren() - 1);
        setText(node, "cat_txt", host_.editie().categorieNaamArray[i]);
        if (auto f = node->child("flits")) f->setVisible(false);
        node->setCacheAsBitmap(true);
        const Row row{node, static_cast<int>(i), 0};
        keuzeRijen_.push_back(row);
        keuzeTaps_.listen(row);
        // The height is taken after the text is set, and places the next row directly below.
        y += node->height();
    }
    navigatie_.setCatluister(true);
}

void CategoryWindow::beginFill(const std::string& title) {
    // From here on, callbacks of the previous fill no longer match and leave the emptied window
    // alone.
    ++fill_;
    venster_->removeAllChildren();
    rijen_.clear();
    bannerRijen_.clear();
    aanbiedingen_.clear();
    plaatjes_.clear();
    kop_ = library_.make("categorie");
    venster_->addChild(kop_);
    setText(kop_, "catbalk1.categorie_txt", title, true);
    kop_->setCacheAsBitmap(true);
    // The window shows only when the choice's 700 ms have passed; the list it lies in shows now.
    laadstaat_.place(venster_, {0, kRowsTop, 320, host_.canvas().schermhoog - kTopBar - kRowsTop},
                     venster_->parent());
    laadstaat_.loading();
    navigatie_.vullenBegint();
}

void CategoryWindow::endFill() {
    // Rows were added after the header and would cover it as they scroll, so it is lifted above
    // them again.
    if (kop_) venster_->bringToFront(*kop_);
    navigatie_.vullenKlaar();
    laadstaat_.loaded();
}

void CategoryWindow::verlaten() {
    // Pending callbacks now return at their fill check and will not report the end of filling, so
    // that is done here.
    ++fill_;
    laadstaat_.stop();
    navigatie_.vullenKlaar();
}

void CategoryWindow::vulCatvenster(int index) {
    if (navigatie_.nav().sp == state::CatModus::add) {
        vulAanbiedingen();
    } else {
        vulCategorie(index);
    }
}

void CategoryWindow::vulCategorie(int index) {
    // An unknown index returns before beginFill, leaving the present contents in place.
    if (index < 0 || index >= static_cast<int>(host_.editie().categorieNaamArray.size())) return;
    const auto i = static_cast<std::size_t>(index);
    const std::string naam = host_.editie().categorieNaamArray[i];
    beginFill(naam);
    // w is the category's place among the banner categories, found by name, and apcatnummers runs
    // parallel to that list. A negative w means no banners, and the report then carries 0.
    const int w = state::findInArray(host_.editie().apcatnamen, naam);
    const auto nummer = w >= 0 && static_cast<std::size_t>(w) < host_.editie().apcatnummers.size()
                            ? state::readNumber(host_.editie().apcatnummers[static_cast<std::size_t>(w)])
                            : std::nullopt;
    // The edition writes the number as text ("07"); the report carries it as a number.
    statistieken_.send("categorie", {{"categorie", state::plainDecimal(nummer.value_or(0))}});
    std::vector<int> order;
    if (w >= 0) {
        // The positions of the adverts are shuffled, not the adverts: three of them give {0, 1,
        // 2}, which may become {2, 0, 1}, so that the first banner row shows advert 2.
        std::vector<int> slots(host_.editie().BCad[static_cast<std::size_t>(w)].size());
        for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = static_cast<int>(k);
        order = state::randomizeArray<int>(slots, [this] { return device_.random(); });
    }
    // Kept in members so that a retry through laadCategorie places the same banners in the same
    // order.
    bannerCat_ = w;
    bannerOrder_ = std::move(order);
    laadCategorie(i);
}

// The first ask of a fill, and each try after a failure: the view is reported once per fill.
void CategoryWindow::laadCategorie(std::size_t i) {
    // On the first ask beginFill has already started the ring; only a retry has to replace the
    // failure message with it.
    if (laadstaat_.hasFailed()) laadstaat_.loading();
    const auto fill = fill_;
    feeds_.laden(
        feeds_.categorySource(host_.editie().categorieUrlArray[i], 20),
        [this, fill](itemlijst items) {
            if (fill != fill_) return;
            host_.vulLijst(kCategoryList, std::move(items));
            // The items have been moved to the host, so the rows are built from the host's copy.
            const auto& list = host_.lijsten()[kCategoryList];
            // An interrupted fill keeps its items but builds no rows; it still has to end the
            // filling state and arm the list.
            if (navigatie_.nav().onderbroken) {
                endFill();
                list_.arm();
                return;
            }
            bouw(list, bannerCat_, bannerOrder_);
        },
        // The window says so in its own area and tries again; the back key and the top bar still work.
        [this, fill] {
            if (fill != fill_) return;
            // endFill is not used here, since it would also mark the load as successful.
            navigatie_.vullenKlaar();
            list_.arm();
            laadstaat_.failed("Deze categorie kan nu niet worden geladen.");
        });
}

// Banner row k (1..4) of banner category w, below y; the height it takes.
double CategoryWindow::plaatsBanner(int w, int k, const std::vector<int>& order, double y) {
    // A return of 0 tells the caller that no banner was placed, either for lack of a banner
    // category or because the order is used up.
    if (w < 0 || k > static_cast<int>(order.size())) return 0;
    // k counts from 1: with order {2, 0, 1}, the second banner row takes order[1], which is advert
    // 0.
    const int r = order[static_cast<std::size_t>(k - 1)];
    const auto& ads = host_.editie().BCad[static_cast<std::size_t>(w)];
    const auto& ad = ads[static_cast<std::size_t>(r)];
    auto row = library_.make("BCad");
    row->setPos(0, y);
    venster_->addChild(row);
    setText(row, "nr", ad ? ad->adnr : "");
    setText(row, "urlt", ad ? ad->weblink : "");
    nameBanner(*row, edition::advertName(ad));
    bannerRijen_.push_back(row);
    banners_.luister(row);
    // The key names the advert, not the row, so a picture is found again after a new shuffle.
    const auto key = std::make_pair(w, r);
    if (auto cached = BCbitmap_.find(key); cached != BCbitmap_.end()) {
        banners_.toonBeeld(row, cached->second);
    } else {
        banners_.laadBeeld(row, ad ? ad->banner : "", [this, key](const std::optional<stage::Image>& image) {
            // No fill check is needed: the picture belongs to this key whichever fill is current,
            // and is stored even if its row has gone.
            if (image) BCbitmap_[key] = *image;
        });
    }
    return row->height();
}

void CategoryWindow::bouw(const itemlijst& items, int w, const std::vector<int>& order) {
    double y = kRowsTop;
    int built = 0;
    for (; built < kMaxRows && built < static_cast<int>(items.size()); ++built) {
        const Row row = maakRij(library_, *venster_, items[static_cast<std::size_t>(built)], built, 0, y);
        y += row.node->height();
        // Banner 1 follows the fifth row (built is 4), banner 2 the tenth, up to banner 4 after
        // the twentieth. y grows by the height returned, so a missing banner leaves no gap.
        if ((built + 1) % kBannerEvery == 0) y += plaatsBanner(w, (built + 1) / kBannerEvery, order, y);
        rijTaps_.listen(row);
        plaatjes_.add(row, std::string(items[static_cast<std::size_t>(built)].smallpic()));
        rijen_.push_back(row);
    }
    // Banners whose place the list did not reach follow the last row.
    if (built < kMaxRows && w >= 0) {
        // With 7 items banner 1 is already placed, and 7 / 5 + 1 = 2 is the first still to come.
        // An empty list starts at banner 1.
        for (int k = built / kBannerEvery + 1; k <= 4; ++k) {
            const double h = plaatsBanner(w, k, order, y);
            if (h == 0) break;
            y += h;
        }
    }
    // The thumbnails start once all rows have been registered with plaatjes_.
    plaatjes_.start([this] {
        if (kop_) venster_->bringToFront(*kop_);
    });
    endFill();
    list_.arm();
}

void CategoryWindow::vulAanbiedingen() {
    beginFill("Aanbiedingen");
    if (host_.editie().BAad.empty()) {
        endFill();
        return;
    }
    volgendeAanbieding(0, kRowsTop, fill_);
}

std::optional<stage::Image> CategoryWindow::opgeslagenAanbieding(int position) const {
    // A negative position turns into a huge key by the cast and is simply not found.
    const auto it = BAbitmap_.find(static_cast<std::size_t>(position));
    if (it == BAbitmap_.end()) return std::nullopt;
    return it->second.image;
}

void CategoryWindow::toonAanbieding(const stage::Node::Ptr& row) {
    // The row was added with alpha 0 and fades in once its picture is in place.
    stage_.tweens().tween(row, stage::Prop::Alpha, stage::Ease::QuadOut, 0, 1, kFade);
}

void CategoryWindow::volgendeAanbieding(std::size_t a, double y, std::uint64_t fill) {
    // Checked on each step, so a replaced fill stops its chain before it adds another row.
    if (fill != fill_) return;
    // Offers there were, but not one picture came: the list says so rather than stay empty.
    if (a >= host_.editie().BAad.size() && aanbiedingen_.empty() && !navigatie_.nav().onderbroken) {
        navigatie_.vullenKlaar();
        laadstaat_.failed("De aanbiedingen kunnen nu niet worden geladen.");
        return;
    }
    // Past the last offer, or when interrupted, the fill ends with the offers placed so far.
    if (a >= host_.editie().BAad.size() || navigatie_.nav().onderbroken) {
        endFill();
        return;
    }
    auto row = library_.make("BAad");
    row->setPos(0, y);
    // The row must exist before its picture can be put in it, so it waits unseen.
    row->setAlpha(0);
    venster_->addChild(row);
    aanbiedingen_.push_back(row);
    std::weak_ptr<stage::Node> weak = row;
    banners_.luister(row);
    const double next = y + row->height();
    // The tap listener in Banners reads this position back and passes it to the full-screen offer;
    // it is also the key under which opgeslagenAanbieding finds the picture.
    setText(row, "tnr", std::to_string(a));
    // BArand maps position to offer: with {2, 0, 1}, position 1 shows offer 0. Positions beyond
    // its end use their own number.
    const auto r = a < host_.editie().BArand.size() ? static_cast<std::size_t>(host_.editie().BArand[a]) : a;
    const auto& offer = r < host_.editie().BAad.size() ? host_.editie().BAad[r] : std::nullopt;
    nameBanner(*row, edition::advertName(offer));
    if (auto stored = BAbitmap_.find(a); stored != BAbitmap_.end()) {
        // The number stored with the picture is used, so that the two stay together.
        setText(row, "nr", stored->second.nr);
        banners_.toonBeeld(row, stored->second.image);
        toonAanbieding(row);
        volgendeAanbieding(a + 1, next, fill);
        return;
    }
    const std::string nr = offer ? offer->adnr : "";
    setText(row, "nr", nr);
    banners_.laadBeeld(
        row, offer ? offer->banner : "",
        [this, a, y, next, fill, nr, weak](const std::optional<stage::Image>& image) {
            // Comes before any use of the row or aanbiedingen_, which by then may belong to a
            // newer fill.
            if (fill != fill_) return;
            auto row = weak.lock();
            if (!image || !row) {
                // An offer without a picture is left out and its room given back.
                if (row) {
                    row->removeFromParent();
                    std::erase(aanbiedingen_, row);
                }
                // The next offer takes this same y. For a row 100 high at 20, a failure puts the
                // next one at 20 and a success at 120, which is why offers load one after another.
                volgendeAanbieding(a + 1, y, fill);
                return;
            }
            // Stored before the fade starts, so the full-screen view can find the picture as soon
            // as the row becomes visible.
            BAbitmap_[a] = {*image, nr};
            toonAanbieding(row);
            volgendeAanbieding(a + 1, next, fill);
        },
        "");
}

}  // namespace news
