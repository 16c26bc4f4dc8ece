#pragma once

#include <functional>
#include <string>

#include "news/finger.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "stage/stage.h"
#include "state/navigation_ops.h"

namespace news {

// Tells a tap on a row from the start of a drag: the press stays a tap while the finger keeps
// within 10 units of where it went down.
class TapCheck {
  public:
    // listMoving: whether the list glides; a press then only stops the glide. `nav` tells whether
    // a tap is being handled.
    TapCheck(stage::Stage& stage, Finger finger, const state::NavigatieOps& nav,
             std::function<bool()> listMoving);
    TapCheck(const TapCheck&) = delete;
    TapCheck& operator=(const TapCheck&) = delete;

    static constexpr double kBand = 10;

    // Press on a row: stops the row's bitmap caching, shows its highlight and checks the finger
    // every frame. Refused (false) while the list moves or a tap is being handled.
    bool start(stage::Node::Ptr highlight, stage::Node::Ptr row, double fingerY);
    // Ends the per-frame check; the highlight stays as it is.
    void stop();
    void controleF();
    // For the row's release: this row's press is still a tap and no tap is being handled.
    [[nodiscard]] bool isTap(const stage::Node& row) const;
    [[nodiscard]] bool running() const { return running_; }
    // "ja" once the finger left the band: the press became a drag.
    [[nodiscard]] const std::string& sleep() const { return sleep_; }

  private:
    void endPress();
    void fingerLifted();

    stage::Stage& stage_;
    Finger finger_;
    const state::NavigatieOps& nav_;
    std::function<bool()> listMoving_;
    std::string sleep_ = "nee";
    double vingerstart_ = 0;
    stage::Node::Ptr lijstobject_;  // the pressed row's highlight
    stage::Node::Ptr row_;
    bool running_ = false;
    bool taken_ = false;  // the current press started the check
    stage::ScopedConnection frame_;
    stage::ScopedConnection lifted_;
};

}  // namespace news
