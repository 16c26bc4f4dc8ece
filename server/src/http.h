#pragma once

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
    std::smatch matches;  // groups of the route pattern, over path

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

// Routes by method and a pattern that must match the whole decoded path.
class Router {
  public:
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    // Runs before every route, e.g. for headers every reply carries.
    void before(Handler handler);

    // Fills the reply; an unknown address gets 404, a known one with another method 405.
    void handle(Request& req, Response& res) const;

  private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    std::vector<Route> routes_;
    std::vector<Handler> before_;
};

// One query value as sent ("a+b%26c") decoded ("a b&c").
std::string decodeQueryValue(std::string_view encoded);

// Splits target into path and query and decodes both, as a request is handed to the routes.
void parseTarget(Request& req);

}  // namespace zdv::server
