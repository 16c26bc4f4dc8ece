#include <httplib.h>

#include "image_fetcher.h"
#include "reply.h"
#include "routes.h"
#include "text.h"
#include "upstream_reply.h"
#include "web_address.h"

namespace zdv::server {
namespace {

constexpr const char* proxyPath = "/xml_proxy.php";
constexpr const char* proxyRoute = R"(/xml_proxy\.php)";
// Sent with every fetch: a request that carries it came from a proxy fetch, so the proxy was
// reached through itself under some other name.
constexpr const char* viaValue = "1.1 zandvoeter-proxy";

// An address that leads to the proxy again would have each request hold a worker for the next.
bool pointsAtProxy(const WebAddress& t) {
    const std::string path = httplib::detail::decode_url(t.path.substr(0, t.path.find('?')), false);
    return path == proxyPath;
}

bool allowed(const Context& ctx, const WebAddress& t) {
    return ctx.proxyMayFetch(t.host + ":" + std::to_string(t.port)) || ctx.proxyMayFetch(t.host);
}

// The app appends the image address unencoded, so its own '&' and '?' belong to it: the value
// is everything after "url=" in the raw query.
std::string requestedUrl(const Request& req) {
    const auto q = req.target.find('?');
    if (q == std::string::npos) return {};
    const std::string query = req.target.substr(q + 1);
    if (!query.starts_with("url=")) return req.get_param_value("url");
    std::string value = query.substr(4);
    if (value.starts_with("http%3A") || value.starts_with("https%3A"))
        value = httplib::detail::decode_url(value, false);
    return value;
}

// Runs where the request was read: the fetch goes to the fetcher's own threads.
void serveProxy(Context& ctx, ImageFetcher& fetcher, const Request& req, const Reply& reply) {
    Response res;
    const std::string url = requestedUrl(req);
    const auto target = parseWebAddress(url);
    if (req.get_header_value("Via").find(viaValue) != std::string::npos)
        refuse(res, 508, "de proxy haalt niets bij zichzelf op");
    else if (!target)
        refuse(res, 400, "url moet een http-adres zijn");
    else if (target->scheme != "http")
        refuse(res, 400, "de proxy haalt alleen http-adressen op");
    else if (pointsAtProxy(*target))
        refuse(res, 403, "de proxy haalt niets bij zichzelf op");
    else if (!allowed(ctx, *target))
        refuse(res, 403, "deze host staat niet op de lijst van de proxy");
    else if (fetcher.fetch(*target, {"Via", viaValue},
                           [reply](Fetched f) { reply(proxyAnswer(std::move(f))); }))
        return;
    else {
        res.set_header("Retry-After", "1");
        refuse(res, 503, "de proxy is druk, probeer het zo opnieuw");
    }
    reply(std::move(res));
}

}  // namespace

void addProxyRoutes(Router& server, Context& ctx, ImageFetcher& fetcher) {
    server.GetDeferred(proxyRoute, [&ctx, &fetcher](const Request& req, const Reply& reply) {
        serveProxy(ctx, fetcher, req, reply);
    });
}

}  // namespace zdv::server
