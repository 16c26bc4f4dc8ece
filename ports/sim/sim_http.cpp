/*
 * Answers requests from scripted replies on virtual time and logs what was asked. Issuing a
 * request only records it and puts it in the pending list, with a due time if a reply was found.
 * Whoever moves the clock asks nextDue() and then calls deliverUntil(), which runs the callbacks;
 * complete() answers a single request by hand instead. The log keeps requests that were answered
 * or cancelled.
 */
#include "ports/sim/sim_http.h"

#include <algorithm>

#include "platform/form_codec.h"

namespace sim {

Reply Reply::ok(std::string body, double delayMs) {
    Reply r;
    r.response = {true, 200, std::move(body), {}};
    r.delayMs = delayMs;
    return r;
}

Reply Reply::okTyped(std::string body, std::string contentType, double delayMs) {
    Reply r = ok(std::move(body), delayMs);
    r.response.contentType = std::move(contentType);
    return r;
}

// Codes below 400 succeed with an empty error; 404 fails with the error "HTTP 404". The body is
// empty in both cases.
Reply Reply::status(int code, double delayMs) {
    Reply r;
    r.response = {code < 400, code, {}, code < 400 ? "" : "HTTP " + std::to_string(code)};
    r.delayMs = delayMs;
    return r;
}

Reply Reply::ioError(double delayMs) {
    Reply r;
    r.response = {false, 0, {}, "connection failed"};
    r.delayMs = delayMs;
    return r;
}

// The request stays pending without a due time until complete() or cancel() takes it away.
Reply Reply::never() {
    Reply r;
    r.hang = true;
    return r;
}

void SimHttp::route(const std::string& urlPattern, Reply r) {
    routeSequence(urlPattern, {std::move(r)});
}

void SimHttp::routeSequence(const std::string& urlPattern, std::vector<Reply> replies) {
    // Setting a pattern again replaces its replies, starts their count afresh and moves it to the
    // end, where match() looks first.
    std::erase_if(routes_, [&](const Route& r) { return r.pattern == urlPattern; });
    routes_.push_back({urlPattern, std::move(replies), 0});
}

SimHttp::Route* SimHttp::match(const std::string& url) {
    // Later routes win, so a test can override a general route with a specific one.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        const std::string& p = it->pattern;
        // Only a star at the end is special: "ab*" takes any address that starts with "ab", and
        // "*" alone takes them all. Other patterns must equal the whole address.
        const bool prefix = !p.empty() && p.back() == '*';
        if (prefix ? url.starts_with(p.substr(0, p.size() - 1)) : url == p) return &*it;
    }
    return nullptr;
}

platform::RequestId SimHttp::issue(RecordedRequest req, platform::HttpCallback done) {
    req.id = next_++;
    req.atMs = sched_.now();
    Pending p{req.id, std::nullopt, {}, std::move(done)};
    if (Route* r = match(req.url); r && !r->replies.empty()) {
        // The last reply repeats: two replies are used as 0, 1, 1 and so on. The check for an
        // empty list above matters, as size() - 1 would wrap around.
        const Reply& reply = r->replies[std::min(r->used, r->replies.size() - 1)];
        ++r->used;
        if (!reply.hang) {
            p.due = sched_.now() + reply.delayMs;
            p.response = reply.response;
        }
    }
    log_.push_back(std::move(req));
    pending_.push_back(std::move(p));
    // Read from the log, because req has been moved from.
    return log_.back().id;
}

platform::RequestId SimHttp::get(const std::string& url, platform::HttpCallback done) {
    return issue({0, "GET", url, {}, {}, 0}, std::move(done));
}

platform::RequestId SimHttp::postForm(const std::string& url, const platform::FormFields& fields,
                                      platform::HttpCallback done) {
    return issue({0, "POST", url, "application/x-www-form-urlencoded", platform::encodeForm(fields), 0},
                 std::move(done));
}

platform::RequestId SimHttp::postBytes(const std::string& url, const platform::Bytes& body,
                                       const std::string& contentType, platform::HttpCallback done) {
    return issue({0, "POST", url, contentType, body, 0}, std::move(done));
}

void SimHttp::cancel(platform::RequestId id) {
    std::erase_if(pending_, [&](const Pending& p) { return p.id == id; });
}

bool SimHttp::complete(platform::RequestId id, const platform::HttpResponse& r) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; });
    if (it == pending_.end()) return false;
    // The entry is taken out before the callback runs, so the callback may issue or cancel
    // requests without upsetting the list, and a second complete() for this id returns false.
    auto done = std::move(it->done);
    pending_.erase(it);
    if (done) done(r);
    return true;
}

std::vector<RecordedRequest> SimHttp::requestsTo(const std::string& urlPrefix) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : log_) {
        if (r.url.starts_with(urlPrefix)) out.push_back(r);
    }
    return out;
}

std::optional<double> SimHttp::nextDue() const {
    std::optional<double> best;
    for (const auto& p : pending_) {
        if (p.due && (!best || *p.due < *best)) best = p.due;
    }
    return best;
}

void SimHttp::deliverUntil(double t) {
    for (;;) {
        // Requests without a due time sort last, so if one comes out as the smallest, nothing is
        // due. Equal times go in the order of issue. The search starts again after each callback,
        // which may have changed the list, and a new request due by t is delivered in the same
        // call.
        auto it = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            if (!a.due) return false;
            if (!b.due) return true;
            return *a.due < *b.due;
        });
        if (it == pending_.end() || !it->due || *it->due > t) return;
        Pending p = std::move(*it);
        pending_.erase(it);
        if (p.done) p.done(p.response);
    }
}

}  // namespace sim
