#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/http.h"
#include "platform/kept_copies.h"
#include "stage/scheduler.h"

namespace edition {

// The key of the edition file's copy: whichever server it came from, it is the one edition.
inline constexpr const char* kEditieKopie = "editie";

// "zaterdag 14:05": the local day and time of a moment ageMs before now; a week or more before
// now, the date instead of the day ("26-12-2026 14:05").
[[nodiscard]] std::string bijgewerktOm(const platform::LocalDateTime& now, double ageMs);

// "Offline - bijgewerkt zaterdag 14:05", for a copy fetched at fetchedMs (ms since 1970 UTC).
[[nodiscard]] std::string offlineNote(const platform::Device& device, double fetchedMs);

// What the app last read well, kept on the device, and whether what shows now came from there.
// The replies of one refresh (the edition, the blocks, the slider) are kept in one go, once they
// have stopped coming for a moment.
class KeptReading {
  public:
    KeptReading(platform::Device& device, stage::Scheduler& scheduler);
    ~KeptReading();  // what is still waiting is kept
    KeptReading(const KeptReading&) = delete;
    KeptReading& operator=(const KeptReading&) = delete;

    // A reply read well under key.
    void readWell(const std::string& key, const platform::HttpResponse& r);
    // The copy under key, for a reply that could not be had; nothing is noted yet.
    [[nodiscard]] std::optional<platform::KeptCopy> copy(const std::string& key) const;
    // A copy is on the screen in place of what could not be had.
    void shown(const platform::KeptCopy& c);
    // Writes what waits now.
    void flush();

    // The oldest copy shown since the last fresh start or reconnect, if any.
    [[nodiscard]] std::optional<double> offlineSince() const { return since_; }
    // "Offline - bijgewerkt zaterdag 14:05", for the oldest copy shown.
    [[nodiscard]] std::string note() const;
    // The server answers again: what shows will be fresh.
    void online() { since_.reset(); }
    // Called each time a copy is shown.
    void onShown(std::function<void()> fn) { shownFn_ = std::move(fn); }

  private:
    platform::Device& device_;
    stage::Scheduler& scheduler_;
    std::vector<platform::KeptCopy> waiting_;
    stage::Delay write_;
    std::optional<double> since_;
    std::function<void()> shownFn_;
};

}  // namespace edition
