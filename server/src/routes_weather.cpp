/*
 * Answers the weather requests from the data in ctx.content: a forecast of several days as XML, a
 * radar text feed and a small radar page. Day patterns and texts are picked by the day's number
 * modulo the length of their list, so repeated requests on one day agree and the next day moves on
 * one entry. The forecast checks key, format, place and number of days before it builds anything,
 * and answers the first failure with an XML error.
 */
#include <pugixml.hpp>

#include <cmath>
#include <regex>

#include "items.h"
#include "reply.h"
#include "routes.h"
#include "text.h"

namespace zdv::server {
namespace {

// Clockwise from north in steps of 22.5 degrees; addConditions relies on this order.
constexpr std::array<const char*, 16> compass{"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                              "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

// The list must hold at least one day, since its length is the divisor. The second modulo is for
// days before 1970, where % gives a negative result: with 5 patterns, day -2 gives -2, then 3. The
// reference points into the content itself.
const WeatherDay& dayPattern(const Content& c, std::chrono::sys_days day) {
    const auto n = static_cast<long long>(c.weather.days.size());
    return c.weather.days[static_cast<std::size_t>(((day.time_since_epoch().count() % n) + n) % n)];
}

// No status is set here: the client learns of the error from the msg element.
void sendWeatherError(Response& res, const std::string& message) {
    pugi::xml_document doc;
    doc.append_child("data").append_child("error").append_child("msg").text().set(message.c_str());
    sendXml(res, doc);
}

// Shared by the current conditions and the forecast days, so that both carry the same elements in
// the same order.
void addConditions(pugi::xml_node node, const WeatherDay& d, const std::string& base) {
    addText(node, "weatherCode", std::to_string(d.code));
    addText(node, "weatherIconUrl", base + "img/weer-" + std::to_string(d.code) + ".png");
    addText(node, "weatherDesc", d.description);
    addText(node, "windspeedKmph", std::to_string(d.windKmph));
    addText(node, "winddirDegree", std::to_string(d.windDegree));
    // Rounds to the nearest point. 200 degrees is 8.9 steps, so 9, "SSW"; 350 degrees is 15.6
    // steps, so 16, which the modulo brings back to 0, "N".
    addText(node, "winddir16Point", compass[static_cast<std::size_t>(std::lround(d.windDegree / 22.5)) % 16]);
}

// A configured key must match exactly. Without one, any 24 lowercase letters or digits will do.
bool keyAccepted(const Context& ctx, const std::string& key) {
    if (!ctx.config.weatherKey.empty()) return key == ctx.config.weatherKey;
    static const std::regex wellFormed("^[a-z0-9]{24}$");
    return std::regex_match(key, wellFormed);
}

void serveForecast(Context& ctx, const Request& req, Response& res) {
    if (!keyAccepted(ctx, req.get_param_value("key")))
        return sendWeatherError(res, "The key is invalid or has expired.");
    // A request without a format is taken as xml.
    if (req.has_param("format") && req.get_param_value("format") != "xml")
        return sendWeatherError(res, "Only format=xml is offered here.");
    if (toLower(trim(req.get_param_value("q"))) != toLower(ctx.content.weather.place))
        return sendWeatherError(res, "Unable to find any matching weather location to the query submitted!");
    const auto days = parseInteger(req.get_param_value("num_of_days")).value_or(1);
    // A missing or unreadable number counts as 1, but one out of range is refused, not clamped.
    if (days < 1 || days > 5) return sendWeatherError(res, "num_of_days must be 1 to 5.");

    const std::string base = ctx.publicBase();
    const auto now = ctx.clock.now();
    const auto today = localDay(now);
    pugi::xml_document doc;
    auto data = doc.append_child("data");
    auto request = data.append_child("request");
    addText(request, "type", "City");
    addText(request, "query", ctx.content.weather.place + ", Nederland");
    // The same pattern as the first forecast day below, so the two agree.
    const auto& current = dayPattern(ctx.content, today);
    auto cc = data.append_child("current_condition");
    // Relies on the time starting at position 11 of the formatted date; substr throws if the text
    // is shorter than that.
    addText(cc, "observation_time", formatItemDate(now).substr(11));
    // The midpoint, with a half rounded up above zero: 18 and 11 give 30 / 2 = 15.
    addText(cc, "temp_C", std::to_string((current.maxC + current.minC + 1) / 2));
    addConditions(cc, current, base);
    addText(cc, "humidity", "78");
    for (long long i = 0; i < days; ++i) {
        // Adding to a day count crosses month ends by itself: 30 January plus 2 is 1 February.
        const auto day = today + std::chrono::days{i};
        const auto& d = dayPattern(ctx.content, day);
        auto w = data.append_child("weather");
        const std::chrono::year_month_day ymd{day};
        // The date takes 10 characters and a terminator, and snprintf never writes past the given
        // size.
        std::array<char, 16> date{};
        std::snprintf(date.data(), date.size(), "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        addText(w, "date", date.data());
        addText(w, "tempMaxC", std::to_string(d.maxC));
        addText(w, "tempMinC", std::to_string(d.minC));
        addConditions(w, d, base);
    }
    sendXml(res, doc);
}

void serveRadarFeed(Context& ctx, const Request&, Response& res) {
    const auto now = ctx.clock.now();
    const auto today = localDay(now);
    const auto& forecasts = ctx.content.weather.forecasts;
    // With 7 texts, day number 19800 picks entry 4.
    const auto& forecast =
        forecasts[static_cast<std::size_t>(today.time_since_epoch().count()) % forecasts.size()];
    pugi::xml_document doc;
    auto data = doc.append_child("buienradarnl").append_child("weergegevens");
    addText(data, "titel", "Weergegevens");
    auto v = data.append_child("verwachting_vandaag");
    addText(v, "titel", forecast.title);
    // Only the date follows the clock; the time is 06:00 at whatever hour the feed is asked for.
    addText(v, "tijdweerbericht", formatItemDate(now).substr(0, 10) + " 06:00");
    addText(v, "samenvatting", forecast.title);
    addText(v, "tekst", forecast.text);
    sendXml(res, doc);
}

void serveRadarPage(Context& ctx, const Request& req, Response& res) {
    const std::string base = ctx.publicBase();
    // The default is for an absent naam; one that is present but empty stays empty.
    const std::string name = req.has_param("naam") ? req.get_param_value("naam") : ctx.content.weather.place;
    const std::string page =
        "<!DOCTYPE html><html><head><meta "
        "charset=\"utf-8\"><style>body{margin:0;font-family:Arial,sans-serif}"
        "div{position:absolute;left:6px;bottom:6px;background:rgba(255,255,255,.8);font-size:11px;padding:"
        "2px 4px}"
        "</style></head><body><img src=\"" +
        escapeHtml(base + "img/radar.png") + "\" width=\"256\" height=\"256\" alt=\"Buienradar\"><div>" +
        escapeHtml(name) + " " + escapeHtml(formatItemDate(ctx.clock.now()).substr(11)) +
        "</div></body></html>";
    // Already a whole document with its own head and style, so it is sent as it is and not through
    // sendPage.
    res.set_content(page, "text/html; charset=utf-8");
}

}  // namespace

void addWeatherRoutes(Router& server, Context& ctx) {
    server.Get("/free/v1/weather.ashx",
               [&ctx](const Request& req, Response& res) { serveForecast(ctx, req, res); });
    server.Get("/buienradar/", [&ctx](const Request& req, Response& res) { serveRadarFeed(ctx, req, res); });
    server.Get("/buienradar/lokalebuienradar.aspx",
               [&ctx](const Request& req, Response& res) { serveRadarPage(ctx, req, res); });
    server.Get("/buienradar/over", [](const Request&, Response& res) {
        sendPage(
            res, "Buienradar (demo)",
            "<p>Deze pagina staat in voor de website van de buienradar. De radarbeelden en verwachtingen "
            "op deze demonstratieserver zijn verzonnen.</p>");
    });
}

}  // namespace zdv::server
