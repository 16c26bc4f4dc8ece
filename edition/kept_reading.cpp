/*
 * Gathers replies that were read well in memory until a refresh goes quiet, writes them to the
 * device in one call, and words the Dutch note that dates a shown copy. A reply enters through
 * readWell, waits in waiting_ and reaches the store through flush; copy looks in both places. The
 * note follows since_, which shown lowers to the oldest fetch time.
 */
#include "edition/kept_reading.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace edition {

namespace {

// Replies that come within this pause of each other belong to one refresh.
constexpr double kRefreshQuietMs = 1500;
constexpr double kWeekMs = 7 * 24 * 3600 * 1000.0;

constexpr const char* kDagen[] = {"zondag",    "maandag", "dinsdag", "woensdag",
                                  "donderdag", "vrijdag", "zaterdag"};

std::string twee(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

std::string bijgewerktOm(const platform::LocalDateTime& now, double ageMs) {
    using namespace std::chrono;
    const auto day = sys_days{year{now.year} / month{static_cast<unsigned>(now.month)} /
                              std::chrono::day{static_cast<unsigned>(now.day)}};
    const auto nowMs =
        day + hours{now.hour} + minutes{now.minute} + seconds{now.second} + milliseconds{now.millisecond};
    // Cut to the minute, not rounded: 90000 ms before 14:06:00 is 14:04:30, which gives 14:04.
    const auto then =
        time_point_cast<minutes>(nowMs - milliseconds{static_cast<long long>(std::llround(ageMs))});
    const auto thenDay = floor<days>(then);
    const year_month_day ymd{thenDay};
    const hh_mm_ss hms{then - thenDay};
    const std::string tijd =
        twee(static_cast<int>(hms.hours().count())) + ":" + twee(static_cast<int>(hms.minutes().count()));
    // Exactly a week ago has today's weekday name, so from there on only a date is clear.
    if (ageMs >= kWeekMs) {
        return std::to_string(static_cast<unsigned>(ymd.day())) + "-" +
               std::to_string(static_cast<unsigned>(ymd.month())) + "-" +
               std::to_string(static_cast<int>(ymd.year())) + " " + tijd;
    }
    // Sunday is 0 in c_encoding, so kDagen must start with zondag.
    return std::string(kDagen[weekday{thenDay}.c_encoding()]) + " " + tijd;
}

KeptReading::KeptReading(platform::Device& device, stage::Scheduler& scheduler)
    : device_(device), scheduler_(scheduler) {}

KeptReading::~KeptReading() {
    flush();
}

void KeptReading::readWell(const std::string& key, const platform::HttpResponse& r) {
    // A later reply under the same key replaces the waiting one, so a flush writes one copy per
    // key.
    std::erase_if(waiting_, [&key](const platform::KeptCopy& c) { return c.key == key; });
    waiting_.push_back({key, r.body, r.contentType, device_.epochMs()});
    write_ = stage::Delay(scheduler_, kRefreshQuietMs, [this] { flush(); });
}

std::optional<platform::KeptCopy> KeptReading::copy(const std::string& key) const {
    // A waiting copy is newer than the one the store may have under that key.
    for (const auto& c : waiting_) {
        if (c.key == key) return c;
    }
    return device_.kept().find(key);
}

void KeptReading::shown(const platform::KeptCopy& c) {
    since_ = since_ ? std::min(*since_, c.fetchedMs) : c.fetchedMs;
    if (shownFn_) shownFn_();
}

void KeptReading::flush() {
    write_.cancel();
    if (waiting_.empty()) return;
    device_.kept().keep(waiting_);
    waiting_.clear();
}

std::string offlineNote(const platform::Device& device, double fetchedMs) {
    // A clock set back since the fetch would give a negative age; it counts as zero.
    return "Offline - bijgewerkt " +
           bijgewerktOm(device.localNow(), std::max(0.0, device.epochMs() - fetchedMs));
}

std::string KeptReading::note() const {
    if (!since_) return {};
    return offlineNote(device_, *since_);
}

}  // namespace edition
