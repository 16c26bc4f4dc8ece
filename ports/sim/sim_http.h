#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "stage/scheduler.h"

namespace sim {

struct RecordedRequest {
    platform::RequestId id = 0;
    std::string method;  // GET or POST
    std::string url;
    std::string contentType;
    std::string body;
    double atMs = 0;
};

// A scripted reply: the response and how long after the request it arrives; hang = never.
struct Reply {
    platform::HttpResponse response;
    double delayMs = 10;
    bool hang = false;

    static Reply ok(std::string body, double delayMs = 10);
    // A reply with its Content-Type header.
    static Reply okTyped(std::string body, std::string contentType, double delayMs = 10);
    static Reply status(int code, double delayMs = 10);
    static Reply ioError(double delayMs = 10);
    static Reply never();
};

// Scripted network: routes from an exact URL (or a URL prefix ending in '*') to replies, in the
// order they were added; a route with several replies gives them one after another and repeats
// the last. Every request is recorded. Unrouted requests never complete.
class SimHttp final : public platform::Http {
  public:
    explicit SimHttp(stage::Scheduler& s) : sched_(s) {}

    void route(const std::string& urlPattern, Reply r);
    void routeSequence(const std::string& urlPattern, std::vector<Reply> replies);
    void clearRoutes() { routes_.clear(); }

    platform::RequestId get(const std::string& url, platform::HttpCallback done) override;
    platform::RequestId postForm(const std::string& url, const platform::FormFields& fields,
                                 platform::HttpCallback done) override;
    platform::RequestId postBytes(const std::string& url, const platform::Bytes& body,
                                  const std::string& contentType, platform::HttpCallback done) override;
    void cancel(platform::RequestId id) override;

    // Completes a pending request by hand (for requests that hang or have no route).
    bool complete(platform::RequestId id, const platform::HttpResponse& r);

    [[nodiscard]] const std::vector<RecordedRequest>& requests() const { return log_; }
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const std::string& urlPrefix) const;
    [[nodiscard]] std::size_t pendingCount() const { return pending_.size(); }

    // Time of the next reply due, if any.
    [[nodiscard]] std::optional<double> nextDue() const;
    // Delivers every reply due at or before t, in time order.
    void deliverUntil(double t);

  private:
    struct Route {
        std::string pattern;
        std::vector<Reply> replies;
        std::size_t used = 0;
    };
    struct Pending {
        platform::RequestId id;
        std::optional<double> due;
        platform::HttpResponse response;
        platform::HttpCallback done;
    };
    platform::RequestId issue(RecordedRequest req, platform::HttpCallback done);
    Route* match(const std::string& url);

    stage::Scheduler& sched_;
    std::vector<Route> routes_;
    std::vector<RecordedRequest> log_;
    std::deque<Pending> pending_;
    platform::RequestId next_ = 1;
};

}  // namespace sim
