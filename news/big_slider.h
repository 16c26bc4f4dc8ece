#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stage/image.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "stage/stage.h"

namespace news {

// A picture the big slider has fetched.
struct Binnenpic {
    stage::Image picbitmap;
    std::string binnentitel;  // the title of its item
    int binnenteller = 0;     // the item's index in the source
    double binnenx = 0;       // its x in the strip
    stage::Node::Ptr frame;   // the `binnenpic` that shows it while in the strip
    bool binneng = false;     // whether that frame is in the strip
};

// The landscape strip of a list's large pictures (`grootslider`): one picture in view, dragged or
// flicked to the next or previous, the title of the one in view in a bar that a tap opens.
class grootslider {
  public:
    // `view`: the artwork's `grootslider`, laid out here `schermhoog` wide. `binnen`: the fetched
    // pictures, read for their titles and source indices. `perpic` keeps the strip after a move;
    // `open` is given the source index of the picture whose title was tapped.
    grootslider(stage::Stage& stage, stage::Node::Ptr view, double schermhoog,
                const std::vector<Binnenpic>& binnen, std::function<void()> perpic,
                std::function<void(int)> open);
    ~grootslider();
    grootslider(const grootslider&) = delete;
    grootslider& operator=(const grootslider&) = delete;

    // Arms the strip for dragging (once the first picture is in).
    void init();
    void starttitel();
    void starttitel2();
    void eindtitel();
    void picvast();
    void loop();
    void piclos();
    void naarartikel();
    void drukneer();
    void drukop();

    [[nodiscard]] const stage::Node::Ptr& node() const { return view_; }
    [[nodiscard]] stage::Node& strip() const { return *pics_; }
    [[nodiscard]] stage::Node& titel() const { return *titel_; }

    // The picture in view, from 1, and how many are in the strip.
    [[nodiscard]] int picteller() const { return picteller_; }
    [[nodiscard]] int qpics() const { return qpics_; }
    void setQpics(int n) { qpics_ = n; }
    // The strip's x at rest for the picture in view.
    [[nodiscard]] double bpunt() const { return bpunt_; }

    static constexpr double kTitleShown = 260;
    static constexpr double kTitleHidden = 320;

  private:
    [[nodiscard]] double fingerX() const;
    void slideTo(double x);

    stage::Stage& stage_;
    stage::Node::Ptr view_;
    stage::Node::Ptr pics_;
    stage::Node::Ptr titel_;
    const std::vector<Binnenpic>& binnen_;
    std::function<void()> perpic_;
    std::function<void(int)> open_;
    int picteller_ = 1;
    int qpics_ = 1;
    double pbreed_ = 0;
    double bpunt_ = 0;
    double picsX_ = 0;
    double muis_ = 0;
    double starttimer_ = 0;
    double stoptimer_ = 0;
    stage::ScopedConnection press_, frame_, lift_;
    stage::ScopedConnection titelPress_, titelTap_, titelLift_;
    stage::Lifetime leven_;
};

}  // namespace news
