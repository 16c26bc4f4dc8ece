#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edition/applied_edition.h"
#include "edition/reader_steps.h"
#include "news/finger.h"
#include "news/item_rows.h"
#include "news/load_state.h"
#include "news/news_item.h"
#include "news/slider.h"
#include "platform/http.h"
#include "platform/image_codec.h"
#include "stage/library.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/stage.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace news {

class ArticleView;
class Banners;
class FeedLoader;
class PictureCache;
class ScrollList;

// What the front page asks of the app around it.
class FrontPageHost {
  public:
    // Puts a block's list just filled in place.
    virtual void vulLijst(std::size_t n, itemlijst items) = 0;
    // The connection message, when block 1 cannot be loaded.
    virtual void errorBericht(int code) = 0;
    // The fill is done: the cover over a front page being rebuilt goes, and once the splash has
    // faded the app starts.
    virtual void vschermWeg() = 0;
    virtual void logoUit() = 0;
    [[nodiscard]] virtual const state::SurvivesRestart& herstart() const = 0;
    [[nodiscard]] virtual const edition::VoorpaginaIndeling& indeling() const = 0;
    [[nodiscard]] virtual const std::array<itemlijst, 6>& lijsten() const = 0;
    // The display that waits for the filled front page: the list, the top bar and the splash.
    [[nodiscard]] virtual stage::Node::Ptr scrolllijstNode() const = 0;
    [[nodiscard]] virtual stage::Node::Ptr bovenbalkNode() const = 0;
    [[nodiscard]] virtual stage::Node::Ptr startlogo() const = 0;

  protected:
    ~FrontPageHost() = default;
};

// The front-page pane: four blocks of three rows under their headers, filled one block after
// another from the category feeds, then the rows' thumbnails one at a time.
class voorpaginavlak final : public edition::FrontPageSteps {
  public:
    // `slider`: what the slider on the pane asks of the app. A tapped row's item, or the slider's,
    // goes into `artikel` at once and is shown 700 ms later.
    voorpaginavlak(stage::Stage& stage, const platform::ImageCodec& codec, stage::Library& library,
                   PictureCache& pictures, Finger finger, state::NavigatieOps& nav, state::LaderOps& lader,
                   FrontPageHost& host, SliderHost& slider, ScrollList& list, FeedLoader& feeds,
                   ArticleView& artikel, stage::Node::Ptr pane);
    ~voorpaginavlak();
    voorpaginavlak(const voorpaginavlak&) = delete;
    voorpaginavlak& operator=(const voorpaginavlak&) = delete;

    // The banners between the blocks, built after the front page, whose slider they fill too.
    void attachBanners(Banners& banners);

    // Block names into the headers, in the title format.
    void schrijfKoppen() override;
    // Places header k (1..4) at y; gives the y where the block's rows begin.
    double plaatsKop(int k, double y) override;
    // y where block 1's rows begin, from the layout.
    [[nodiscard]] double eersteRij() const override;
    // A fill from block 1.
    void start();
    // The edition reader's steps: the fill, the banners from the first slot, the slider's list.
    void bouwVoorpagina() override { start(); }
    void laadBanners() override;
    void bannersWeg() override;
    void vulslider() override;
    // Item n of the slider list: the list lets go and the article shows 700 ms later.
    void vanuitSlider(int n);
    void voorpagina(const std::string& url, double y);
    void VPplaatjes();

    [[nodiscard]] stage::Node& pane() { return *pane_; }
    [[nodiscard]] Slider& slider() { return *slider_; }
    [[nodiscard]] stage::Node::Ptr kop(int k) const;
    [[nodiscard]] const std::vector<Row>& rows() const { return vpi_; }
    // The fill is complete: every block built and every row's thumbnail in.
    [[nodiscard]] bool compleet() const { return ladenklaar_ && plaatjes_.done(); }
    // Every block is built (the splash goes).
    [[nodiscard]] bool ladenklaar() const { return ladenklaar_; }
    // When the fill last asked for a block's list (the root refreshes a front page that old).
    [[nodiscard]] double voorpaginavul() const { return voorpaginavul_; }
    // What the fill showed is out of date (it came from kept copies): the next look refreshes it.
    void verouderd() { voorpaginavul_ = -kVerouderdMs; }
    static constexpr double kVerouderdMs = 1e12;

    // Called once a fill is complete.
    void naCompleet(std::function<void()> fn) { naCompleet_ = std::move(fn); }

    // Block k's (1..4) failure message, if its list could not be loaded.
    [[nodiscard]] const LoadState* blokfout(int k) const {
        return blokfout_[static_cast<std::size_t>(k - 1)].get();
    }

    static constexpr int kRetries = 3;  // a failing block 2..4 is asked again after 1, 2 and 4 s

  private:
    void requestBlock(int n, const std::string& url, double y);
    void prefetch(int n, const std::string& url);
    void useEarly(int n);
    void blockLoaded(int n, double y, itemlijst items);
    void nextBlock(int n);  // the fill goes on after block n
    void blockFailed(int n, const std::string& url, double y, std::optional<double> failedAt = std::nullopt);
    void buildRows(int n, double y);
    void fillDone();
    void toonBlokfout(int n, const std::string& url, double y);

    stage::Stage& stage_;
    stage::Library& library_;
    state::NavigatieOps& nav_;
    state::LaderOps& lader_;
    FrontPageHost& host_;
    ScrollList& list_;
    FeedLoader& feeds_;
    ArticleView& artikel_;
    Banners* banners_ = nullptr;
    stage::Node::Ptr pane_;
    std::unique_ptr<Slider> slider_;
    std::vector<Row> vpi_;
    RowTaps taps_;
    Thumbnails plaatjes_;
    int attempts_ = 0;
    stage::Delay retry_;
    // A block's list asked for when the fill began, kept until the block's turn.
    struct Early {
        std::string url;
        bool in = false;                 // the reply came
        std::optional<itemlijst> items;  // its items; none when it failed
        bool awaited = false;            // the block's turn came first
        double y = 0;
        double atMs = 0;  // when the reply came
    };
    std::array<Early, 4> early_;
    std::array<std::unique_ptr<LoadState>, 4> blokfout_;
    stage::Delay handOver_;
    std::uint64_t fill_ = 0;  // replies of an older fill are ignored
    int catteller_ = 1;
    bool ladenklaar_ = false;
    double voorpaginavul_ = 0;
    std::function<void()> naCompleet_;
    stage::ScopedConnection sliderTick_;
    stage::Lifetime leven_;
};

}  // namespace news
