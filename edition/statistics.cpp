/*
 * Posts report forms to app_bi.php and keeps those that got no reply, to send them again later. A
 * report goes out through send; without a reply its fields are encoded and filed in the outbox,
 * and a reply that is ok sets the outbox going. The outbox then works through the kept reports one
 * by one, each reply starting the next. The constructor starts the same chain for reports left by
 * an earlier run.
 */
#include "edition/statistics.h"

#include <cmath>

#include "platform/form_codec.h"

namespace edition {

namespace {
constexpr const char* kFormType = "application/x-www-form-urlencoded";
}  // namespace

long long wholeSeconds(double fromMs, double toMs) {
    // Adding a half before floor sends halves upward, also below zero: 1500 ms gives 2, 1499 gives
    // 1 and -1500 gives -1.
    return static_cast<long long>(std::floor((toMs - fromMs) / 1000.0 + 0.5));
}

// The kept reports, sent one at a time.
struct Statistics::Outbox : std::enable_shared_from_this<Outbox> {
    Outbox(platform::Http& h, platform::KeptCopies& k, std::function<double()> now)
        : http(h), kept(k), nowMs(std::move(now)) {}
    platform::Http& http;
    platform::KeptCopies& kept;
    std::function<double()> nowMs;
    std::string url;
    std::string guid;  // the device identifier, added when a kept report goes: it is not kept with it
    bool sending = false;
    int filed = 0;

    void keep(const std::string& body) {
        const double at = nowMs();
        // The counter keeps two reports filed in the same millisecond under different keys.
        kept.keep({{std::string(kKeptPrefix) + std::to_string(static_cast<long long>(at)) + "-" +
                        std::to_string(filed++),
                    body, kFormType, at}});
    }

    // The report leaves the kept ones while on its way, so that no other run sends it too; without
    // a reply it is kept again.
    void sendNext() {
        if (sending || url.empty()) return;
        const auto keys = kept.keys(kKeptPrefix);
        if (keys.empty()) return;
        auto report = kept.find(keys.front());
        kept.drop(keys.front());
        if (!report) return;
        sending = true;
        auto fields = platform::decodeForm(report->bytes);
        fields.emplace_back("AppGUID", guid);
        http.postForm(url, fields,
                      [self = shared_from_this(), report = *report](const platform::HttpResponse& r) {
                          // Cleared before sendNext below, which would otherwise return at once
                          // and end the chain.
                          self->sending = false;
                          // Answered, well or not: sending it again would not help.
                          if (r.status == 0 && !r.ok) {
                              // Kept under its old key and time, so it does not become a newer
                              // report. The chain stops here until a later send gets through or
                              // the app starts again.
                              self->kept.keep({report});
                              return;
                          }
                          self->sendNext();
                      });
    }
};

Statistics::Statistics(platform::Http& http, platform::KeptCopies& kept,
                       const state::EditieInstellingen& inst, const state::Opgeslagen& opgeslagen,
                       std::function<double()> nowMs)
    : http_(http),
      inst_(inst),
      opgeslagen_(opgeslagen),
      outbox_(std::make_shared<Outbox>(http, kept, std::move(nowMs))) {
    // The address must be set first, since sendNext does nothing while it is empty.
    outbox_->url = inst_.serverurl1 + "app_bi.php";
    outbox_->guid = opgeslagen_.AppGUID.value_or("");
    outbox_->sendNext();
}

platform::RequestId Statistics::send(const std::string& kind, const platform::FormFields& extra,
                                     platform::HttpCallback done) {
    platform::FormFields fields = {{"sendRequest", kind},
                                   {"uitgave", std::to_string(inst_.uitgaveBI)},
                                   {"platform", inst_.platformBI},
                                   {"medium", inst_.mediumBI},
                                   {"AppGUID", opgeslagen_.AppGUID.value_or("")}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    // Renewed at each report, so that kept ones also go out with the current server and
    // identifier.
    outbox_->url = inst_.serverurl1 + "app_bi.php";
    outbox_->guid = opgeslagen_.AppGUID.value_or("");
    return http_.postForm(
        outbox_->url, fields,
        [outbox = outbox_, fields, done = std::move(done)](const platform::HttpResponse& r) {
            if (!r.ok && r.status == 0) {
                auto kept = fields;
                // sendNext adds the identifier itself; left in, it would be sent twice.
                std::erase_if(kept, [](const auto& f) { return f.first == "AppGUID"; });
                outbox->keep(platform::encodeForm(kept));
            } else if (r.ok) {
                outbox->sendNext();
            }
            if (done) done(r);
        });
}

}  // namespace edition
