#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace zdv::server {

// Header names compare without regard to case.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, HeaderNameLess>;

// One request as the routes see it; the member names follow the client library's, so that
// routes and tests read alike.
struct Request {
    std::string method;
    std::string target;  // as sent: path and query, still encoded
    std::string path;    // decoded, without the query
    Headers headers;
    std::multimap<std::string, std::string> params;  // decoded query fields
    std::string body;
    std::string remote_addr;  // the peer's IP address
    std::smatch matches;      // groups of the route pattern, over path

    std::string get_header_value(const std::string& name) const;
    bool has_param(const std::string& name) const;
    std::string get_param_value(const std::string& name) const;
};

struct Response {
    int status = 200;
    Headers headers;
    std::string body;

    void set_header(const std::string& name, const std::string& value);
    void set_content(std::string content, std::string_view type);
};

using Handler = std::function<void(const Request&, Response&)>;
// Sends the reply of a deferred route; may be called from any thread, once.
using Reply = std::function<void(Response)>;
// A route that must not block: it answers at once or hands reply to whatever finishes the work.
using DeferredHandler = std::function<void(const Request&, Reply)>;

// Where a route runs: most may wait (on the disk, another server, a fault) and run on a worker;
// a quick one never waits and runs where the request was read, so it answers even when every
// worker is busy, and is not held by the set reply delay.
enum class Pace { mayWait, quick };

// One answer as the server sent it, for the logs and the metrics: never the address asked for,
// which may carry what a reader typed.
struct Answered {
    std::string_view method;
    std::string_view route;  // the name of the route that matched ("/img/*"); empty when none did
    int status = 0;
    std::chrono::nanoseconds took{0};  // from the request's first byte until its answer was written out
    std::string_view client;           // the client's address
};
// Called on the thread that wrote the answer; must not block.
using AnswerObserver = std::function<void(const Answered&)>;

// Routes by method and a pattern that must match the whole decoded path.
class Router {
  public:
    struct Route {
        std::string method;
        std::string name;     // the pattern as given: names the route in logs and metrics
        std::string literal;  // the whole path, when the pattern has no groups or repetition
        std::regex pattern;
        Handler handler;           // or
        DeferredHandler deferred;  // runs where the request was read
        Pace pace = Pace::mayWait;
    };

    void Get(const std::string& pattern, Handler handler, Pace pace = Pace::mayWait);
    void Post(const std::string& pattern, Handler handler);
    void PostDeferred(const std::string& pattern, DeferredHandler handler);
    void GetDeferred(const std::string& pattern, DeferredHandler handler);
    // A header every reply carries.
    void alwaysHeader(std::string name, std::string value);
    const Headers& alwaysHeaders() const { return always_; }
    // Told of every answer; set before serving starts.
    void onAnswered(AnswerObserver observer) { answered_ = std::move(observer); }
    const AnswerObserver& answered() const { return answered_; }

    // The route for the request, with its groups in req.matches; nullptr for an unknown address.
    const Route* find(Request& req) const;
    // The methods some route takes at the request's path ("GET, HEAD, POST"); empty when none does.
    std::string methodsAt(const Request& req) const;

  private:
    void add(std::string method, const std::string& pattern, Handler handler, DeferredHandler deferred,
             Pace pace);

    std::vector<Route> routes_;
    Headers always_;
    AnswerObserver answered_;
};

// One query value as sent ("a+b%26c") decoded ("a b&c").
std::string decodeQueryValue(std::string_view encoded);

// Splits target into path and query and decodes both, as a request is handed to the routes.
void parseTarget(Request& req);

}  // namespace zdv::server
