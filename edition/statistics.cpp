/*
 * Turns clock readings into whole seconds and posts reports that carry the common fields first and
 * the caller's after them.
 */
#include "edition/statistics.h"

#include <cmath>

namespace edition {

long long wholeSeconds(double fromMs, double toMs) {
    // 1500 ms gives 2 and -1500 ms gives -1, because the floor comes after adding a half.
    return static_cast<long long>(std::floor((toMs - fromMs) / 1000.0 + 0.5));
}

platform::RequestId Statistics::send(const std::string& kind, const platform::FormFields& extra,
                                     platform::HttpCallback done) {
    platform::FormFields fields = {{"sendRequest", kind},
                                   {"uitgave", std::to_string(inst_.uitgaveBI)},
                                   {"platform", inst_.platformBI},
                                   {"medium", inst_.mediumBI},
                                   {"AppGUID", opgeslagen_.AppGUID.value_or("")}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    // An empty callback is replaced by one that does nothing, so postForm gets a callable either
    // way.
    return http_.postForm(
        inst_.serverurl1 + "app_bi.php", fields,
        done ? std::move(done) : [](const platform::HttpResponse&) {});
}

}  // namespace edition
