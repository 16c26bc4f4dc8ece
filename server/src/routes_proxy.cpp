#include <httplib.h>

#include "reply.h"
#include "routes.h"
#include "text.h"
#include "web_address.h"

namespace zdv::server {
namespace {

constexpr std::size_t maxImage = 5 * 1024 * 1024;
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

void serveProxy(Context& ctx, const Request& req, Response& res) {
    const std::string url = requestedUrl(req);
    const auto target = parseWebAddress(url);
    if (req.get_header_value("Via").find(viaValue) != std::string::npos)
        return refuse(res, 508, "de proxy haalt niets bij zichzelf op");
    if (!target) return refuse(res, 400, "url moet een http-adres zijn");
    if (pointsAtProxy(*target)) return refuse(res, 403, "de proxy haalt niets bij zichzelf op");
    if (!allowed(ctx, *target)) return refuse(res, 403, "deze host staat niet op de lijst van de proxy");

    httplib::Client client(target->scheme + "://" + target->host + ":" + std::to_string(target->port));
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    client.set_follow_location(false);  // a redirect could lead off the list
    std::string body;
    bool tooLarge = false;
    const auto upstream =
        client.Get(target->path, {{"Via", viaValue}}, [&](const char* data, std::size_t length) {
            if (body.size() + length > maxImage) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
    if (tooLarge) return refuse(res, 502, "afbeelding te groot");
    if (!upstream) return refuse(res, 504, "afbeelding niet bereikbaar");
    if (upstream->status != 200) return refuse(res, 502, "afbeelding niet gevonden");
    const std::string type = upstream->get_header_value("Content-Type");
    if (!type.starts_with("image/jpeg") && !type.starts_with("image/png") && !type.starts_with("image/gif"))
        return refuse(res, 502, "geen afbeelding");
    res.set_content(body, type.c_str());
}

}  // namespace

void addProxyRoutes(Router& server, Context& ctx) {
    server.Get(proxyRoute, [&ctx](const Request& req, Response& res) { serveProxy(ctx, req, res); });
}

}  // namespace zdv::server
