#pragma once

#include <string>

#include "platform/http.h"
#include "state/root_state.h"

namespace edition {

// Whole seconds between two clock readings, halves upward.
[[nodiscard]] long long wholeSeconds(double fromMs, double toMs);

// Reports to the statistics service: one form POST each, on the primary server, never read.
class Statistics {
  public:
    // The settings and stored values are read at each report: the device identifier comes later.
    Statistics(platform::Http& http, const state::EditieInstellingen& inst,
               const state::Opgeslagen& opgeslagen)
        : http_(http), inst_(inst), opgeslagen_(opgeslagen) {}
    // A report of the given kind with the common fields and the extra ones.
    platform::RequestId send(const std::string& kind, const platform::FormFields& extra,
                             platform::HttpCallback done = {});

  private:
    platform::Http& http_;
    const state::EditieInstellingen& inst_;
    const state::Opgeslagen& opgeslagen_;
};

}  // namespace edition
