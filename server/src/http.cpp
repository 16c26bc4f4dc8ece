/*
 * Splits a request target into a decoded path and query fields, picks the route that answers it,
 * and gives handlers their access to headers, parameters and the reply. Each pattern is reduced
 * once, at registration, to a log name and, where possible, a plain string, so that matching
 * compares text and needs the regex only for the rest. For each request parseTarget has to run
 * before Router::find, which reads the decoded path and leaves group matches pointing into it.
 */
#include "http.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace zdv::server {
namespace {

// Most addresses are plain paths: compared as text, they cost no pattern match per request. A
// dot in them is meant as a dot.
// A route's name in logs and metrics: its pattern with each group shown as "*" ("/img/*").
std::string routeName(const std::string& pattern) {
    std::string name;
    int depth = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            if (depth == 0) name += pattern[i + 1];
            ++i;
        } else if (c == '(') {
            // Only the outermost group writes a star; nested ones just deepen the count.
            if (depth++ == 0) name += '*';
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            name += c;
        }
    }
    return name;
}

// Empty tells find and methodsAt to use the regex: a metacharacter, or an escape other than "\.",
// gives up. "/robots\.txt" yields "/robots.txt", "/img/(\d+)" yields nothing.
std::string literalPath(const std::string& pattern) {
    std::string path;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == '.') {
            path += pattern[++i];
        } else if (std::string_view("()[]{}*+?|^$\\").find(c) != std::string_view::npos) {
            return {};
        } else {
            path += c;
        }
    }
    return path;
}

}  // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for a negative char, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Request::get_header_value(const std::string& name) const {
    const auto it = headers.find(name);
    // A missing header and an empty one look alike here; of a repeated header only one value is
    // returned.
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
    // Headers is a multimap: without the erase the old value would be sent beside the new one.
    headers.erase(name);
    headers.emplace(name, value);
}

void Response::set_content(std::string content, std::string_view type) {
    body = std::move(content);
    set_header("Content-Type", std::string(type));
}

void Router::add(std::string method, const std::string& pattern, Handler handler, DeferredHandler deferred,
                 Pace pace) {
    // A malformed pattern throws here, at registration. The server keeps pointers to routes while
    // it answers, and growing the vector would invalidate them, so add routes before serving.
    routes_.push_back({std::move(method), routeName(pattern), literalPath(pattern), std::regex(pattern),
                       std::move(handler), std::move(deferred), pace});
}

void Router::Get(const std::string& pattern, Handler handler, Pace pace) {
    add("GET", pattern, std::move(handler), {}, pace);
}

void Router::Post(const std::string& pattern, Handler handler) {
    add("POST", pattern, std::move(handler), {}, Pace::mayWait);
}

void Router::PostDeferred(const std::string& pattern, DeferredHandler handler) {
    // The pace does not send a deferred route to a worker, but it does subject it to the set reply
    // delay.
    add("POST", pattern, {}, std::move(handler), Pace::mayWait);
}

void Router::GetDeferred(const std::string& pattern, DeferredHandler handler) {
    add("GET", pattern, {}, std::move(handler), Pace::mayWait);
}

void Router::alwaysHeader(std::string name, std::string value) {
    always_.emplace(std::move(name), std::move(value));
}

const Router::Route* Router::find(Request& req) const {
    // HEAD is answered as GET; the server leaves the body out.
    const std::string method = req.method == "HEAD" ? std::string("GET") : req.method;
    for (const auto& route : routes_) {
        if (route.method != method) continue;
        // The first match in order of registration wins. The groups in req.matches are iterators
        // into req.path, so the path must stay unchanged while they are used; a literal match sets
        // no groups.
        if (!route.literal.empty() ? req.path == route.literal
                                   : std::regex_match(req.path, req.matches, route.pattern))
            return &route;
    }
    return nullptr;
}

std::string Router::methodsAt(const Request& req) const {
    bool get = false, post = false;
    std::smatch ignored;
    for (const auto& route : routes_) {
        if (!(!route.literal.empty() ? req.path == route.literal
                                     : std::regex_match(req.path, ignored, route.pattern)))
            continue;
        // No early exit: GET and POST on one path may be separate routes, giving "GET, HEAD,
        // POST".
        get = get || route.method == "GET";
        post = post || route.method == "POST";
    }
    std::string methods = get ? "GET, HEAD" : "";
    if (post) methods += methods.empty() ? "POST" : ", POST";
    return methods;
}

std::string decodeQueryValue(std::string_view encoded) {
    return httplib::detail::decode_url(std::string(encoded), true);
}

void parseTarget(Request& req) {
    const auto q = req.target.find('?');
    // Split before decoding, so an encoded "%3F" stays in the path. The false leaves a "+" as it
    // is, unlike in query values.
    req.path = httplib::detail::decode_url(req.target.substr(0, q), false);
    req.params.clear();
    if (q != std::string::npos) {
        httplib::Params params;
        httplib::detail::parse_query_text(req.target.substr(q + 1), params);
        req.params.insert(params.begin(), params.end());
    }
}

}  // namespace zdv::server
