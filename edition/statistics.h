#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/kept_copies.h"
#include "state/root_state.h"

namespace edition {

// Whole seconds between two clock readings, halves upward.
[[nodiscard]] long long wholeSeconds(double fromMs, double toMs);

// Reports to the statistics service: one form POST each, on the primary server, never read. A
// report that gets no reply at all (no connection) is kept on the device and sent later, oldest
// first, at the next start or once a report gets through; each goes once it was answered.
class Statistics {
  public:
    // The settings and stored values are read at each report: the device identifier comes later.
    // `nowMs` gives the time a kept report is filed under.
    Statistics(platform::Http& http, platform::KeptCopies& kept, const state::EditieInstellingen& inst,
               const state::Opgeslagen& opgeslagen, std::function<double()> nowMs);
    // A report of the given kind with the common fields and the extra ones.
    platform::RequestId send(const std::string& kind, const platform::FormFields& extra,
                             platform::HttpCallback done = {});

    static constexpr const char* kKeptPrefix = "rapport/";

  private:
    struct Outbox;
    platform::Http& http_;
    const state::EditieInstellingen& inst_;
    const state::Opgeslagen& opgeslagen_;
    // Shared with the replies still on their way: they may come after this is gone.
    std::shared_ptr<Outbox> outbox_;
};

}  // namespace edition
