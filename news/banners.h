#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "edition/applied_edition.h"
#include "platform/http.h"
#include "platform/image_codec.h"
#include "stage/image.h"
#include "stage/library.h"
#include "stage/node.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"

namespace edition {
class FullScreenOffer;
}

namespace news {

class PictureCache;
class ScrollList;
class voorpaginavlak;

// What the banners ask of the app around them.
// Names a banner for a screen reader: its touch area, or the banner itself when it has none.
void nameBanner(stage::Node& banner, const std::string& name);

class BannersHost {
  public:
    // A banner's target, in the web panel.
    virtual void adSMF(const std::string& url, int nr) = 0;
    [[nodiscard]] virtual const edition::AppliedEdition& editie() const = 0;
    [[nodiscard]] virtual const edition::VoorpaginaIndeling& indeling() const = 0;
    // The content server's picture proxy.
    [[nodiscard]] virtual const state::DezeStart& dezeStart() const = 0;

  protected:
    ~BannersHost() = default;
};

// The front-page banners: one row per slot, their pictures loaded beside the front page's blocks.
class Banners {
  public:
    Banners(const platform::ImageCodec& codec, stage::Library& library, PictureCache& pictures,
            state::NavigatieOps& nav, BannersHost& host, voorpaginavlak& voorpagina, ScrollList& list,
            edition::FullScreenOffer& aanbieding)
        : codec_(codec),
          library_(library),
          pictures_(pictures),
          nav_(nav),
          host_(host),
          voorpagina_(voorpagina),
          list_(list),
          aanbieding_(aanbieding) {}
    ~Banners();
    Banners(const Banners&) = delete;
    Banners& operator=(const Banners&) = delete;

    // Creates the banner rows from a slot on and loads their pictures, all at once; a row shows
    // once the block above it is built, its picture whenever it comes.
    void perBH(std::size_t slot);
    // The rows go from the front page (another edition is put in force).
    void weg();
    // The tap rule of banner and offer rows: a tap on a banner opens its target in the web panel,
    // a tap on an offer shows it full screen by its position and number.
    void luister(const stage::Node::Ptr& row);

    // Shows the banner row of a slot (the front page calls it as it fills the block above it).
    void toon(std::size_t slot);
    [[nodiscard]] const std::vector<stage::Node::Ptr>& rows() const { return rows_; }

    // Loads a banner picture: directly, then through the content server's proxy, then the
    // placeholder and no target (no placeholder when its symbol is empty: the caller decides).
    // done gets the picture shown, or nullopt when there is none.
    void laadBeeld(const stage::Node::Ptr& banner, const std::string& url,
                   std::function<void(const std::optional<stage::Image>&)> done,
                   const std::string& placeholderSymbol = "hieradverteren");

  private:
    void show(const stage::Node::Ptr& banner, const stage::Image& image);
    void fetch(const std::string& url, std::function<void(std::optional<stage::Image>)> done);

  public:
    // Puts a picture into a banner's holder, unscaled.
    void toonBeeld(const stage::Node::Ptr& banner, const stage::Image& image) { show(banner, image); }

  private:
    void placeholder(const stage::Node::Ptr& banner, const std::string& symbol);

    const platform::ImageCodec& codec_;
    stage::Library& library_;
    PictureCache& pictures_;
    state::NavigatieOps& nav_;
    BannersHost& host_;
    // The front page they lie on and start, the list whose tap check their rows share, the
    // full-screen offer an offer row opens.
    voorpaginavlak& voorpagina_;
    ScrollList& list_;
    edition::FullScreenOffer& aanbieding_;
    std::vector<stage::Node::Ptr> rows_;
    std::vector<bool> shown_;  // slots whose block is built: their rows show as soon as they exist
    std::vector<platform::RequestId> inFlight_;
    stage::Connections taps_;
};

}  // namespace news
