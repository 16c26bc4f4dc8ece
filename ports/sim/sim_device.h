#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/device.h"
#include "ports/common/qt_codec.h"
#include "ports/common/sqlite_kept_copies.h"
#include "ports/sim/sim_http.h"
#include "ports/sim/sim_views.h"

namespace sim {

class SimStore final : public platform::Store {
  public:
    [[nodiscard]] std::optional<std::string> get(const std::string& key) const override;
    void set(const std::string& key, const std::string& bytes) override { values_[key] = bytes; }
    void remove(const std::string& key) override { values_.erase(key); }
    [[nodiscard]] const std::map<std::string, std::string>& values() const { return values_; }

  private:
    std::map<std::string, std::string> values_;
};

class SimPicker final : public platform::PhotoPicker {
  public:
    explicit SimPicker(stage::Scheduler& s) : sched_(s) {}
    // The next pick gives these bytes (nullopt: the reader cancels).
    void queue(std::optional<std::string> bytes) { queue_.push_back(std::move(bytes)); }
    // A device without a photo browser.
    void setAvailable(bool available) { available_ = available; }
    [[nodiscard]] bool available() const override { return available_; }
    void pick(std::function<void(std::optional<std::string>)> done) override;
    [[nodiscard]] int picks() const { return picks_; }

  private:
    stage::Scheduler& sched_;
    bool available_ = true;
    std::deque<std::optional<std::string>> queue_;
    std::vector<stage::Delay> pending_;
    int picks_ = 0;
};

class SimAccelerometer final : public platform::Accelerometer {
  public:
    void setListener(std::function<void(const platform::Acceleration&)> fn) override { fn_ = std::move(fn); }
    void feed(const platform::Acceleration& a) {
        if (fn_) fn_(a);
    }

  private:
    std::function<void(const platform::Acceleration&)> fn_;
};

struct SimOptions {
    int widthPx = 480;
    int heightPx = 800;
    platform::LocalDateTime start{2026, 12, 22, 9, 0, 0, 0};
    std::uint32_t seed = 42;
};

// The simulated device: virtual time that the test moves with advance(), scripted network,
// fake native views, an in-memory store.
class SimDevice final : public platform::Device {
  public:
    explicit SimDevice(SimOptions o = {});
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Runs timers, frames, tweens and due replies in time order up to now + ms.
    void advance(double ms);
    void press(double xPx, double yPx);
    void move(double xPx, double yPx);
    void release(double xPx, double yPx);
    bool key(platform::SystemKey k);  // true: the app took it
    void setActive(bool active);
    // Changes the local date and time from now on (for restarts on a new day).
    void setLocalNow(const platform::LocalDateTime& t);
    // The clock jumps by ms from now on (a phone long in a pocket), without running the time between.
    void moveClock(double ms) { clockOffsetMs_ += ms; }

    SimHttp& net() { return http_; }
    SimStore& memory() { return store_; }
    ports::SqliteKeptCopies& keptCopies() { return kept_; }
    // The kept copies' log lines, in order.
    [[nodiscard]] const std::vector<std::string>& keptLog() const { return keptLog_; }
    SimPicker& photos() { return picker_; }
    SimAccelerometer& sensor() { return accel_; }
    [[nodiscard]] const std::vector<SimWebView*>& webViews() const { return webViews_; }
    [[nodiscard]] const std::vector<SimTextInput*>& textInputs() const { return inputs_; }
    [[nodiscard]] const std::vector<std::string>& openedUrls() const { return opened_; }
    [[nodiscard]] std::optional<double> exitedAt() const { return exitedAt_; }
    // The text field that has the focus, if any.
    [[nodiscard]] SimTextInput* focusedInput() const;

    // platform::Device
    stage::Stage& stage() override { return stage_; }
    platform::Http& http() override { return http_; }
    platform::Store& store() override { return store_; }
    platform::KeptCopies& kept() override { return kept_; }
    [[nodiscard]] const platform::ImageCodec& codec() const override { return codec_; }
    platform::PhotoPicker& picker() override { return picker_; }
    platform::Accelerometer& accelerometer() override { return accel_; }
    std::unique_ptr<platform::WebView> createWebView() override;
    std::unique_ptr<platform::TextInput> createTextInput(bool multiline) override;
    void setPageTextScale(double scale) override { pageTextScale_ = scale; }
    [[nodiscard]] double pageTextScale() const override { return pageTextScale_; }
    void setPageTextKeys(std::function<void(int)> fn) override { pageTextKeys_ = std::move(fn); }
    // Ctrl+Plus (+1), Ctrl+Minus (-1) or Ctrl+0 (0) in a page; false when nothing listens.
    bool pageTextKey(int step) {
        if (!pageTextKeys_) return false;
        pageTextKeys_(step);
        return true;
    }
    [[nodiscard]] platform::LocalDateTime localNow() const override;
    [[nodiscard]] double epochMs() const override;
    double random() override;
    // The next draws of random(), before the seeded ones go on.
    void queueDraws(std::vector<double> draws) { draws_.insert(draws_.end(), draws.begin(), draws.end()); }
    [[nodiscard]] std::string deviceDescription() const override;
    [[nodiscard]] std::string sha1Hex(const std::string& bytes) const override;
    bool openUrl(const std::string& url) override {
        opened_.push_back(url);
        return noHandler_.empty() || !url.starts_with(noHandler_);
    }
    // Addresses that begin with `prefix` (as "mailto:") find nothing on the device that takes them.
    void setNoHandlerFor(std::string prefix) { noHandler_ = std::move(prefix); }
    void exitApp() override;
    void clearFocus() override;
    void setKeyHandler(std::function<bool(platform::SystemKey)> fn) override { keys_ = std::move(fn); }
    void setActivation(std::function<void(bool)> fn) override { activation_ = std::move(fn); }

  private:
    SimOptions opts_;
    stage::Stage stage_;
    SimHttp http_;
    SimStore store_;
    // The port's own kept copies, in memory: a new app on this device finds what the last one kept.
    std::vector<std::string> keptLog_;
    ports::SqliteKeptCopies kept_{":memory:", ports::SqliteKeptCopies::kMaxBytes,
                                  [this](const std::string& line) { keptLog_.push_back(line); }};
    ports::QtImageCodec codec_;
    SimPicker picker_;
    SimAccelerometer accel_;
    std::mt19937 rng_;
    std::deque<double> draws_;
    double startEpochMs_ = 0;  // local start time as if it were UTC, for date arithmetic
    double clockOffsetMs_ = 0;
    // Non-owning: the app owns the views it made; they take themselves off these lists when dropped.
    std::vector<SimWebView*> webViews_;
    std::vector<SimTextInput*> inputs_;
    std::vector<std::string> opened_;
    std::string noHandler_;
    std::optional<double> exitedAt_;
    std::function<bool(platform::SystemKey)> keys_;
    std::function<void(bool)> activation_;
    double pageTextScale_ = 1;
    std::function<void(int)> pageTextKeys_;
};

}  // namespace sim
