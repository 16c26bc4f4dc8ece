#pragma once

#include "stage/geometry.h"
#include "stage/node.h"
#include "state/root_state.h"

namespace state {

// The loading indicator and the splash's progress, shown by the root.
class LaderOps {
  public:
    [[nodiscard]] virtual const Lader& lader() const = 0;
    virtual void startlader() = 0;
    virtual void stoplader() = 0;
    // Shows the indicator in the middle of `area` (in the units of `in`): a screen that loads shows
    // it in its own area.
    virtual void startlader(const stage::Node& in, const stage::Rect& area) = 0;
    // The splash's progress: step n of the start.
    virtual void vplader(int n) = 0;
    // `plaatsLader(true)` puts the indicator's next showing at the top.
    virtual void plaatsLader(bool boven) = 0;

  protected:
    ~LaderOps() = default;
};

}  // namespace state
