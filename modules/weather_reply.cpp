/*
 * Reads a weather service's XML reply into an error text or a list of days. readWeather takes
 * today from the current conditions and later days from the weather elements, and the helpers turn
 * their figures into display values.
 */
#include "modules/weather_reply.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "platform/xml_reader.h"

namespace modules {

namespace {

// Missing or non-numeric text counts as 0, so a day without wind speed gets force 0.
double number(const pugi::xml_node& n, const char* name) {
    const std::string s = n.child(name).text().as_string();
    return s.empty() ? 0 : std::atof(s.c_str());
}

WeatherDay day(const pugi::xml_node& n, const std::string& temp, const char* name) {
    return {temp, std::to_string(berwk(number(n, "windspeedKmph"))), number(n, "winddirDegree"),
            n.child("weatherCode").text().as_string(), name};
}
// The mean of the day's extremes, halves rounded up; nothing for a figure no weather has (the reply
// comes from outside and may hold any number).
std::string meanTemperature(double max, double min) {
    // Extremes 7 and 4 give 5.5 and so 6; -3 and -4 give -3.
    const double mean = std::floor((max + min) / 2 + 0.5);
    // Checked before the cast, which is undefined for values outside int.
    if (!std::isfinite(mean) || std::abs(mean) > 999) return {};
    return std::to_string(static_cast<int>(mean));
}

}  // namespace

int berwk(double v) {
    static constexpr double kBelow[] = {1, 6, 12, 20, 29, 39, 50, 62, 75, 89, 103};
    for (int f = 0; f < 11; ++f) {
        // Each bound is exclusive: 19.9 gives 3, 20 gives 4.
        if (v < kBelow[f]) return f;
    }
    return v <= 117 ? 11 : 12;
}

WeatherReply readWeather(std::string_view xml, int dagen, int dagvanweek, std::string_view contentType) {
    WeatherReply out;
    pugi::xml_document doc;
    if (!platform::readXml(doc, xml, contentType)) return out;
    const auto top = doc.document_element();
    out.error = top.child("error").child("msg").text().as_string();
    if (!out.error.empty()) return out;
    // Indexes the table directly, so dagvanweek must be 0 to 6.
    out.days.push_back(day(top.child("current_condition"),
                           top.child("current_condition").child("temp_C").text().as_string(),
                           kWeekdagen[dagvanweek]));
    // Today already counts: with dagen 5, at most four more follow.
    int i = 1;
    for (const auto& w : top.children("weather")) {
        if (i >= dagen) break;
        out.days.push_back(day(w, meanTemperature(number(w, "tempMaxC"), number(w, "tempMinC")),
                               kWeekdagen[(dagvanweek + i) % 7]));
        ++i;
    }
    return out;
}

}  // namespace modules
