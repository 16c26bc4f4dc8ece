#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "edition/applied_edition.h"
#include "news/finger.h"
#include "news/news_item.h"
#include "news/scroll_list.h"
#include "platform/http.h"
#include "platform/image_codec.h"
#include "stage/library.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "stage/stage.h"
#include "stage/tween.h"
#include "state/navigation_ops.h"

namespace news {

class Banners;
class PictureCache;

// What the slider asks of the app around it.
class SliderHost {
  public:
    // The large banner's target, in the web panel.
    virtual void adSMF(const std::string& url, int nr) = 0;
    [[nodiscard]] virtual const edition::AppliedEdition& editie() const = 0;
    [[nodiscard]] virtual const std::array<itemlijst, 6>& lijsten() const = 0;

  protected:
    ~SliderHost() = default;
};

// The slider's own timing: "pauze" while it runs (the control shows pause), "play" while paused.
enum class SliderStand { pauze, play };

// The front page's strip of up to five wide pictures: it changes by itself every 6 s, follows a
// swipe, pauses on its control and opens the article of the picture tapped.
class Slider final : public SliderPeer {
  public:
    // `nav`: whether the list has the finger.
    Slider(stage::Stage& stage, const platform::ImageCodec& codec, stage::Library& library,
           PictureCache& pictures, Finger finger, const state::NavigatieOps& nav, SliderHost& host,
           stage::Node::Ptr slider, std::function<void(int)> openItem);
    ~Slider();
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    // The banners, built after the slider, load the large banner's picture.
    void attachBanners(Banners& banners) { banners_ = &banners; }

    void startsliderF();
    void veranderq(int n);
    void onvoltooid(int n);
    void pauzeF();
    void picvast();
    void piclos();
    void staafcompleet();
    void indicatorF();
    // Fills the slides from the slider list: the large banner first when there is one.
    void vul();

    // While the list moves: the bar hidden and the pictures drawn as one bitmap.
    void listMoving(bool moving) override;

    [[nodiscard]] stage::Node& pics() { return *pics_; }
    [[nodiscard]] int slideNr(int slide) const { return nr_[static_cast<std::size_t>(slide - 1)]; }
    [[nodiscard]] SliderStand pauzeStatus() const { return pauzeStatus_; }
    // A finger is on the slider (`picsleep` "ja").
    [[nodiscard]] bool picsleep() const override { return picsleep_; }
    // The slide in view (1..), and how many slides there are.
    [[nodiscard]] int picteller() const { return picteller_; }
    [[nodiscard]] int qpics() const { return qpics_; }

    static constexpr int kSlides = 5;
    static constexpr int kSearch = 30;  // list positions looked at for pictures

  private:
    void follow();
    void slideTo(double x);
    void next();
    void previous();
    void fillFrom(int j, int slide);
    [[nodiscard]] stage::Node::Ptr slide(int n) const;
    [[nodiscard]] bool hasAdvert() const;

    stage::Stage& stage_;
    const platform::ImageCodec& codec_;
    stage::Library& library_;
    PictureCache& pictures_;
    Finger finger_;
    const state::NavigatieOps& nav_;
    SliderHost& host_;
    stage::Node::Ptr slider_;
    stage::Node::Ptr pics_;
    stage::Node::Ptr staaf_;
    std::shared_ptr<stage::Tween> timing_;
    std::array<int, kSlides> nr_{};
    int filled_ = 0;
    std::uint64_t fill_ = 0;
    std::optional<platform::RequestId> request_;
    stage::ScopedConnection press_, pause_, frame_, lift_;
    bool listening_ = false;
    SliderStand pauzeStatus_ = SliderStand::pauze;
    bool picsleep_ = false;
    // Item n of the slider list opens in the article view.
    std::function<void(int)> openItem_;
    Banners* banners_ = nullptr;
    int picteller_ = 1;
    int qpics_ = 1;
    double bpunt_ = 0;
    double picsX_ = 0;
    double muis_ = 0;
    double starttimer_ = 0;
    std::string swipe_;
    double indix_ = 0;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace news
