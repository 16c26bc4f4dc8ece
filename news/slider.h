#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "stage/tween.h"

namespace shell {
class appbasis;
}

namespace news {

// The slider's own timing: "pauze" while it runs (the control shows pause), "play" while paused.
enum class SliderStand { pauze, play };

// The front page's strip of up to five wide pictures: it changes by itself every 6 s, follows a
// swipe, pauses on its control and opens the article of the picture tapped.
class Slider {
  public:
    Slider(shell::appbasis& root, stage::Node::Ptr slider);
    ~Slider();
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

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
    void listMoving(bool moving);

    [[nodiscard]] stage::Node& pics() { return *pics_; }
    [[nodiscard]] int slideNr(int slide) const { return nr_[static_cast<std::size_t>(slide - 1)]; }
    [[nodiscard]] SliderStand pauzeStatus() const { return pauzeStatus_; }
    // A finger is on the slider (`picsleep` "ja").
    [[nodiscard]] bool picsleep() const { return picsleep_; }

    int picteller = 1;
    int qpics = 1;
    double bpunt = 0;
    double picsX = 0;
    double muis = 0;
    double starttimer = 0;
    std::string swipe;
    double indix = 0;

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

    shell::appbasis& root_;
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
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace news
