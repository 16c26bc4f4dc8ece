#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "news/big_slider.h"
#include "news/news_item.h"
#include "platform/device.h"
#include "stage/library.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"
#include "state/orientation.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace news {

class ArticleView;
class ScrollList;

// What the landscape views ask of the app around them.
class GalleryHost {
  public:
    [[nodiscard]] virtual const state::Canvas& canvas() const = 0;
    [[nodiscard]] virtual const Galerij& galerij() const = 0;
    // The app's display node: the landscape views lie on top of everything in it.
    [[nodiscard]] virtual stage::Node& root() = 0;

  protected:
    ~GalleryHost() = default;
};

// What the landscape views keep between their steps.
struct GalerijStaat {
    // The big slider's source: the large pictures and titles of the list it was opened on.
    std::vector<std::string> GEBsliderpics, GEBslidertitels;
    int telleri = 0;    // the next source item to try
    int tellerpic = 0;  // pictures fetched so far: the index of the next one
    double picx = 0;    // x in the strip for the next picture
    std::vector<Binnenpic> binnen;
    std::vector<int> laderbezig;  // 1 while picture i is being fetched
    bool GSsluit = false;         // closing or handed to an article: nothing more is fetched
    state::Scherm WSWBvorigscherm = state::Scherm::voorpagina;  // the screen under the big slider
    state::Scherm WSWvorigscherm = state::Scherm::voorpagina;   // the screen under the enlarged picture
};

// Turning the phone: the big slider of a list's large pictures on the front page or a category
// list, the enlarged picture in an article that has one; turning again closes them.
class Gallery {
  public:
    Gallery(platform::Device& device, stage::Library& library, state::NavigatieOps& nav,
            state::LaderOps& lader, GalleryHost& host, ScrollList& list, ArticleView& artikel);
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Start-up: the phone counts as upright and its readings are listened to.
    void luister();
    void onAccUpdate(const platform::Acceleration& a);
    void onOrientationChanging(int code);

    // The enlarged picture (screen 100).
    void wswF(int code);
    void wsklaar();
    // The big slider (screen 150).
    void gsliderF(int code);
    void wsBklaar();
    void perpic();
    // Puts an open landscape view back on top of everything.
    void bovenaan();
    // Opens source item i in the article view, from the category list or the slider's list.
    void SuitCATF(int i);
    void SuitVPF(int i);

    [[nodiscard]] const state::Orientation& houding() const { return houding_; }
    [[nodiscard]] const GalerijStaat& staat() const { return staat_; }
    [[nodiscard]] grootslider* wswB() const { return wswB_.get(); }
    [[nodiscard]] stage::Node::Ptr grootpic() const { return grootpic_; }

    static constexpr int kZoekGrens = 20;  // source items looked at past ones without a picture

  private:
    void haalPlaatje(int telleri, int tellerpic);
    void plaatjeBinnen(int telleri, int tellerpic, const stage::Image& image);
    [[nodiscard]] stage::Node::Ptr maakFrame(const Binnenpic& pic) const;
    void haalVoorVergroting();
    void suit(int i, bool vanCategorie);
    void sliderWeg();

    platform::Device& device_;
    stage::Stage& stage_;
    stage::Library& library_;
    state::NavigatieOps& navigatie_;
    state::LaderOps& lader_;
    GalleryHost& host_;
    // The list stops scrolling under a view; the article has the picture.
    ScrollList& list_;
    ArticleView& artikel_;
    state::Orientation houding_;
    GalerijStaat staat_;
    std::unique_ptr<grootslider> wswB_;
    stage::Node::Ptr grootpic_;
    std::optional<platform::RequestId> request_;
    std::optional<platform::RequestId> picRequest_;
    stage::ScopedConnection artikelTick_;
    // Last, so that it goes first: a fade or slide that ends after a restart finds nothing to do.
    stage::Lifetime leven_;
};

}  // namespace news
