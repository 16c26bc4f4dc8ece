#include "http.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace zdv::server {

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Request::get_header_value(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

bool Request::has_param(const std::string& name) const {
    return params.contains(name);
}

std::string Request::get_param_value(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

void Response::set_header(const std::string& name, const std::string& value) {
    // A value with a line break would let a caller's text start a header of its own.
    if (value.find_first_of("\r\n") != std::string::npos) return;
    headers.erase(name);
    headers.emplace(name, value);
}

void Response::set_content(std::string content, std::string_view type) {
    body = std::move(content);
    set_header("Content-Type", std::string(type));
}

void Router::Get(const std::string& pattern, Handler handler) {
    routes_.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void Router::Post(const std::string& pattern, Handler handler) {
    routes_.push_back({"POST", std::regex(pattern), std::move(handler)});
}

void Router::before(Handler handler) {
    before_.push_back(std::move(handler));
}

void Router::handle(Request& req, Response& res) const {
    for (const auto& hook : before_) hook(req, res);
    // HEAD is answered as GET; the server leaves the body out.
    const std::string& method = req.method == "HEAD" ? std::string("GET") : req.method;
    for (const auto& route : routes_) {
        if (route.method == method && std::regex_match(req.path, req.matches, route.pattern)) {
            route.handler(req, res);
            return;
        }
    }
    res.status = 404;
}

std::string decodeQueryValue(std::string_view encoded) {
    return httplib::detail::decode_url(std::string(encoded), true);
}

void parseTarget(Request& req) {
    const auto q = req.target.find('?');
    req.path = httplib::detail::decode_url(req.target.substr(0, q), false);
    req.params.clear();
    if (q != std::string::npos) {
        httplib::Params params;
        httplib::detail::parse_query_text(req.target.substr(q + 1), params);
        req.params.insert(params.begin(), params.end());
    }
}

}  // namespace zdv::server
