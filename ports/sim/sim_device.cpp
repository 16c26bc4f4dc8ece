/*
 * Drives an app through virtual time, with the stage's scheduler as the one clock behind timers,
 * network replies, photo picks and the date. advance() moves that clock from event to event, and
 * the local time, epoch time and exit time are all read from it. Views and inputs belong to the
 * caller, while the device keeps raw pointers that a callback into the device removes, so the
 * device must outlive them.
 */
#include "ports/sim/sim_device.h"

#include <algorithm>
#include <cmath>

#include "platform/calendar.h"
#include "ports/common/qt_text.h"

namespace sim {

namespace {

// Takes the fields as UTC, with no time zone applied: 09:00 adds 32400000 to the milliseconds of
// its day.
double toMs(const platform::LocalDateTime& t) {
    return static_cast<double>(platform::daysFromCivil(t.year, t.month, t.day)) * 86400000.0 +
           t.hour * 3600000.0 + t.minute * 60000.0 + t.second * 1000.0 + t.millisecond;
}

}  // namespace

std::optional<std::string> SimStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SimPicker::pick(std::function<void(std::optional<std::string>)> done) {
    ++picks_;
    // An empty queue gives nullopt, the same as a cancel. The result is taken now, not at
    // delivery, so bytes queued during the 50 ms wait go to the next pick.
    std::optional<std::string> result;
    if (!queue_.empty()) {
        result = std::move(queue_.front());
        queue_.pop_front();
    }
    std::erase_if(pending_, [](const stage::Delay& d) { return !d.pending(); });
    pending_.emplace_back(sched_, 50, [done = std::move(done), result = std::move(result)]() mutable {
        done(std::move(result));
    });
}

// http_ and picker_ take the scheduler of stage_, so stage_ must stay declared before them.
SimDevice::SimDevice(SimOptions o)
    : opts_(o),
      stage_(o.widthPx, o.heightPx, std::make_shared<ports::QtTextMetrics>()),
      http_(stage_.scheduler()),
      picker_(stage_.scheduler()),
      rng_(o.seed),
      startEpochMs_(toMs(o.start)) {}

void SimDevice::advance(double ms) {
    auto& sched = stage_.scheduler();
    const double target = sched.now() + ms;
    // One event at a time, so that a request made by a timer gets its reply within this advance.
    for (;;) {
        // Both times are read afresh on each pass, because a callback may have added a timer or a
        // request.
        const double nextTick = sched.nextDue();
        const auto net = http_.nextDue();
        if (std::min(nextTick, net.value_or(nextTick)) > target) break;
        // With a reply due at 10 and a tick at 16, the clock stops at 10, delivers, then goes on
        // to 16. An event exactly at the target still runs.
        if (net && *net <= nextTick) {
            sched.advanceTo(*net);
            http_.deliverUntil(*net);
        } else {
            sched.advanceTo(nextTick);
        }
    }
    // Covers the stretch after the last event; without it, short advances with nothing due would
    // never add up.
    sched.advanceTo(target);
}

void SimDevice::press(double xPx, double yPx) {
    stage_.touch().press({xPx, yPx});
}
void SimDevice::move(double xPx, double yPx) {
    stage_.touch().move({xPx, yPx});
}
void SimDevice::release(double xPx, double yPx) {
    stage_.touch().release({xPx, yPx});
}

bool SimDevice::key(platform::SystemKey k) {
    return keys_ ? keys_(k) : false;
}

void SimDevice::setActive(bool active) {
    if (activation_) activation_(active);
}

void SimDevice::setLocalNow(const platform::LocalDateTime& t) {
    // Replaces any earlier offset, moveClock() included. Started at 09:00, run for 60000 ms and
    // set to 10:00, the offset is 3540000. Timers are not moved.
    clockOffsetMs_ = toMs(t) - startEpochMs_ - stage_.now();
}

std::unique_ptr<platform::WebView> SimDevice::createWebView() {
    auto v = std::make_unique<SimWebView>(stage_.scheduler(),
                                          [this](SimWebView* gone) { std::erase(webViews_, gone); });
    webViews_.push_back(v.get());
    return v;
}

std::unique_ptr<platform::TextInput> SimDevice::createTextInput(bool multiline) {
    auto t = std::make_unique<SimTextInput>(
        multiline, [this](SimTextInput* gone) { std::erase(inputs_, gone); },
        [this](SimTextInput* taking) {
            for (auto* other : inputs_) {
                if (other != taking) other->unfocus();
            }
        });
    inputs_.push_back(t.get());
    return t;
}

void SimDevice::clearFocus() {
    for (auto* t : inputs_) t->unfocus();
}

SimTextInput* SimDevice::focusedInput() const {
    for (auto* t : inputs_) {
        if (t->focused()) return t;
    }
    return nullptr;
}

platform::LocalDateTime SimDevice::localNow() const {
    const double ms = startEpochMs_ + clockOffsetMs_ + stage_.now();
    // Rounding down keeps the rest non-negative before day zero: -1 ms is day -1 at 23:59:59.999.
    const auto days = static_cast<long long>(std::floor(ms / 86400000.0));
    auto rest = static_cast<long long>(ms - static_cast<double>(days) * 86400000.0);
    platform::LocalDateTime t;
    platform::civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    t.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    t.second = static_cast<int>(rest / 1000);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

double SimDevice::epochMs() const {
    return startEpochMs_ + clockOffsetMs_ + stage_.now();
}

double SimDevice::random() {
    // Queued draws leave rng_ untouched, so the seeded sequence continues where it stopped.
    if (!draws_.empty()) {
        const double d = draws_.front();
        draws_.pop_front();
        return d;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
}

std::string SimDevice::deviceDescription() const {
    return "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&OS=Simulated&V=SIM%201%2C0";
}

std::string SimDevice::sha1Hex(const std::string& bytes) const {
    return ports::sha1Hex(bytes);
}

void SimDevice::exitApp() {
    // Keeps the time of the first call only, in scheduler milliseconds.
    if (!exitedAt_) exitedAt_ = stage_.now();
}

}  // namespace sim
