#pragma once

#include <string>

#include "platform/http.h"

namespace shell {
class appbasis;
}

namespace edition {

// Whole seconds between two clock readings, halves upward.
[[nodiscard]] long long wholeSeconds(double fromMs, double toMs);

// Reports to the statistics service: one form POST each, on the primary server, never read.
class Statistics {
  public:
    explicit Statistics(shell::appbasis& root) : root_(root) {}
    // A report of the given kind with the common fields and the extra ones.
    platform::RequestId send(const std::string& kind, const platform::FormFields& extra,
                             platform::HttpCallback done = {});

  private:
    shell::appbasis& root_;
};

}  // namespace edition
