#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "edition/applied_edition.h"
#include "edition/full_screen_offer.h"
#include "news/item_rows.h"
#include "news/load_state.h"
#include "news/news_item.h"
#include "platform/device.h"
#include "stage/image.h"
#include "stage/library.h"
#include "stage/node.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace edition {
class Statistics;
}
namespace news {

class ArticleView;
class Banners;
class FeedLoader;
class PictureCache;
class ScrollList;

// What the category window asks of the app around it.
class CategoryWindowHost {
  public:
    // Puts the category's items in place as list 0.
    virtual void vulLijst(std::size_t n, itemlijst items) = 0;
    [[nodiscard]] virtual const std::array<itemlijst, 6>& lijsten() const = 0;
    [[nodiscard]] virtual const edition::AppliedEdition& editie() const = 0;
    [[nodiscard]] virtual const state::Canvas& canvas() const = 0;

  protected:
    ~CategoryWindowHost() = default;
};

// The category choice (all categories of the edition) and the category window: one category's
// items with its banners after every fifth row, or in the offers mode the week's offers.
class CategoryWindow final : public edition::OfferPictures {
  public:
    // `pictures`: where the rows' thumbnails come from.
    CategoryWindow(platform::Device& device, stage::Library& library, state::NavigatieOps& nav,
                   state::LaderOps& lader, CategoryWindowHost& host, PictureCache& pictures,
                   FeedLoader& feeds, Banners& banners, ScrollList& list, edition::Statistics& statistieken,
                   ArticleView& artikel, stage::Node::Ptr keuze, stage::Node::Ptr venster);
    CategoryWindow(const CategoryWindow&) = delete;
    CategoryWindow& operator=(const CategoryWindow&) = delete;

    void vulCatKeus();
    // Fills the window in the root's current mode (`sp`): the category at `index`, or the offers.
    void vulCatvenster(int index);
    // The window is no longer in front: a fill under way stops, and so do its ring and its tries.
    void verlaten();
    // The loading ring and the failure message of the window's list.
    [[nodiscard]] const LoadState& laadstaat() const { return laadstaat_; }

    [[nodiscard]] const std::vector<Row>& keuzeRijen() const { return keuzeRijen_; }
    [[nodiscard]] const std::vector<Row>& rijen() const { return rijen_; }
    [[nodiscard]] const std::vector<stage::Node::Ptr>& bannerRijen() const { return bannerRijen_; }
    [[nodiscard]] const std::vector<stage::Node::Ptr>& aanbiedingen() const { return aanbiedingen_; }
    // The picture loaded for a position of the offers list, if any.
    [[nodiscard]] std::optional<stage::Image> opgeslagenAanbieding(int position) const override;

    static constexpr double kRowsTop = 20;
    static constexpr int kMaxRows = 20;
    static constexpr int kBannerEvery = 5;

  private:
    void beginFill(const std::string& title);
    void endFill();
    void vulCategorie(int index);
    void laadCategorie(std::size_t i);
    void bouw(const itemlijst& items, int w, const std::vector<int>& order);
    [[nodiscard]] double plaatsBanner(int w, int k, const std::vector<int>& order, double y);
    void vulAanbiedingen();
    void volgendeAanbieding(std::size_t a, double y, std::uint64_t fill);
    void toonAanbieding(const stage::Node::Ptr& row);

    platform::Device& device_;
    stage::Stage& stage_;
    stage::Library& library_;
    state::NavigatieOps& navigatie_;
    state::LaderOps& lader_;
    CategoryWindowHost& host_;
    FeedLoader& feeds_;
    Banners& banners_;
    ArticleView& artikel_;
    ScrollList& list_;
    // The usage report: a category viewed.
    edition::Statistics& statistieken_;
    stage::Node::Ptr keuze_;
    stage::Node::Ptr venster_;
    RowTaps keuzeTaps_;
    RowTaps rijTaps_;
    Thumbnails plaatjes_;
    std::vector<Row> keuzeRijen_;
    std::vector<Row> rijen_;
    std::vector<stage::Node::Ptr> bannerRijen_;
    std::vector<stage::Node::Ptr> aanbiedingen_;
    stage::Node::Ptr kop_;
    std::map<std::pair<int, int>, stage::Image> BCbitmap_;  // per banner category and banner
    struct StoredOffer {
        stage::Image image;
        std::string nr;
    };
    std::map<std::size_t, StoredOffer> BAbitmap_;  // per position
    std::uint64_t fill_ = 0;
    // The banner category of the fill (-1: none) and its banners' order.
    int bannerCat_ = -1;
    std::vector<int> bannerOrder_;
    LoadState laadstaat_;
};

}  // namespace news
