/*
 * Counts answers, refused uploads, writer batches and database trouble as they happen, and writes
 * them all out as one Prometheus text page. The maps and histograms share one mutex, held for each
 * addition and for the whole of the writing, while the two database counters are atomics and need
 * no lock. Histograms keep a plain count for each bucket and are summed up only when written.
 * Present states are not stored but come in with the call that asks for the text.
 */
#include "metrics.h"

#include <cstdio>

namespace zdv::server {
namespace {

// The route readers' photos are sent to.
constexpr std::string_view uploadRoute = "/saveImage.php";

// Escapes the characters that would end or break a quoted label value: a"b becomes a\"b, and a
// newline becomes a backslash and an n.
std::string label(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Nine significant digits show the bounds as they are declared (0.0005, 4096), and the longest
// result, with sign and exponent, fits well within the 32 bytes.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

void head(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// Metrics::Histogram is private and cannot be named here, so it comes in as the deduced type H.
template <std::size_t N, typename H>
void histogram(std::string& out, std::string_view name, const std::string& labels,
               const std::array<double, N>& bounds, const H& h) {
    const std::string prefix = labels.empty() ? "" : labels + ",";
    std::uint64_t below = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // Buckets are cumulative on the page: a single answer of 0.003 s shows as 0 under
        // le="0.0025" and as 1 under 0.005 and each later bound.
        below += h.counts[i];
        out += std::string(name) + "_bucket{" + prefix + "le=\"" + number(bounds[i]) + "\"} " +
               std::to_string(below) + "\n";
    }
    // Values above the last bound are in no bucket, so this line takes the full count, not the
    // running sum.
    out += std::string(name) + "_bucket{" + prefix + "le=\"+Inf\"} " + std::to_string(h.count) + "\n";
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += std::string(name) + "_sum" + braces + " " + number(h.sum) + "\n";
    out += std::string(name) + "_count" + braces + " " + std::to_string(h.count) + "\n";
}

}  // namespace

template <std::size_t N>
void Metrics::Histogram<N>::add(const std::array<double, N>& bounds, double value) {
    for (std::size_t i = 0; i < N; ++i) {
        // A bound belongs to its own bucket, as le (less or equal) demands: a batch of 4 counts
        // under 4, one of 5 under 8.
        if (value <= bounds[i]) {
            ++counts[i];
            break;
        }
    }
    ++count;
    sum += value;
}

// The results are literals, so the views never dangle and need no escaping as label values. 503
// has its own reason, so not_stored stands for the other statuses from 500 up.
std::string_view Metrics::uploadRefusal(int status) {
    switch (status) {
        case 400:
            return "malformed";
        case 403:
            return "key_refused";
        case 404:
            return "unknown_slot";
        case 409:
            return "already_received";
        case 413:
            return "too_large";
        case 415:
            return "not_jpeg";
        case 503:
            return "busy";
        default:
            return status >= 500 ? "not_stored" : "other";
    }
}

void Metrics::answered(std::string_view route, int status, std::chrono::nanoseconds took) {
    const double seconds = std::chrono::duration<double>(took).count();
    std::lock_guard lock(mutex_);
    // The map is searched by the view itself; a string is made only for a route's first answer.
    auto at = routes_.find(route);
    if (at == routes_.end()) at = routes_.emplace(std::string(route), RouteCounts{}).first;
    ++at->second.statuses[status];
    at->second.durations.add(durationBounds, seconds);
    if (route == uploadRoute && status >= 400) {
        const auto reason = uploadRefusal(status);
        auto refused = uploadsRefused_.find(reason);
        if (refused == uploadsRefused_.end()) refused = uploadsRefused_.emplace(std::string(reason), 0).first;
        ++refused->second;
    }
}

void Metrics::writerBatch(std::size_t writes) {
    std::lock_guard lock(mutex_);
    batches_.add(batchBounds, static_cast<double>(writes));
}

void Metrics::databaseError() {
    ++dbErrors_;
}

void Metrics::databaseRetry() {
    ++dbRetries_;
}

std::string Metrics::text(const Present& present) const {
    std::string out;
    // Held to the end, so that a route's status counts and its durations agree with each other.
    std::lock_guard lock(mutex_);
    const auto routeLabel = [](const std::string& route) {
        return "route=\"" + label(route.empty() ? std::string_view("none") : std::string_view(route)) + "\"";
    };
    head(out, "zandvoeter_http_requests_total", "counter", "Requests answered, by route pattern and status.");
    for (const auto& [route, counts] : routes_)
        for (const auto& [status, n] : counts.statuses)
            out += "zandvoeter_http_requests_total{" + routeLabel(route) + ",status=\"" +
                   std::to_string(status) + "\"} " + std::to_string(n) + "\n";
    head(out, "zandvoeter_http_request_duration_seconds", "histogram",
         "From a request's first byte until its answer is written out.");
    // A second pass over the routes, because the format wants all lines of one metric together
    // under its head.
    for (const auto& [route, counts] : routes_)
        histogram(out, "zandvoeter_http_request_duration_seconds", routeLabel(route), durationBounds,
                  counts.durations);
    head(out, "zandvoeter_db_write_queue_depth", "gauge", "Writes waiting for the database's writer.");
    out += "zandvoeter_db_write_queue_depth " + std::to_string(present.writeQueue) + "\n";
    head(out, "zandvoeter_db_write_batch_size", "histogram", "Writes in each of the writer's transactions.");
    histogram(out, "zandvoeter_db_write_batch_size", "", batchBounds, batches_);
    head(out, "zandvoeter_db_errors_total", "counter",
         "Database statements and transactions that failed or found the database unreachable.");
    out += "zandvoeter_db_errors_total " + std::to_string(dbErrors_.load()) + "\n";
    head(out, "zandvoeter_db_retries_total", "counter",
         "Write transactions tried again after clashing with another server's.");
    out += "zandvoeter_db_retries_total " + std::to_string(dbRetries_.load()) + "\n";
    head(out, "zandvoeter_proxy_fetches_running", "gauge", "Image fetches of the proxy under way.");
    out += "zandvoeter_proxy_fetches_running " + std::to_string(present.proxyRunning) + "\n";
    head(out, "zandvoeter_proxy_fetches_refused_total", "counter",
         "Image fetches refused because the most allowed at once were running.");
    out += "zandvoeter_proxy_fetches_refused_total " + std::to_string(present.proxyRefused) + "\n";
    head(out, "zandvoeter_uploads_refused_total", "counter", "Photo uploads refused, by reason.");
    for (const auto& [reason, n] : uploadsRefused_)
        out += "zandvoeter_uploads_refused_total{reason=\"" + reason + "\"} " + std::to_string(n) + "\n";
    return out;
}

}  // namespace zdv::server
