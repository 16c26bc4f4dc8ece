#include "modules/weather_page.h"

namespace modules {

std::string buildWeatherPage(const std::string& title, const RadarForecast& forecast,
                             const std::string& radar, const std::string& attribution, bool ios) {
    std::string page = "<head>" + title;
    page += ios ? "<meta name=\"viewport\" content=\"width=device-width, initial-scale=0.8\"/>"
                  "<style type=\"text/css\">body { margin: 10; }</style></head><body>"
                : "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"/></head><body>";
    // Blocks, not paragraphs: a paragraph the forecast opens would end one of ours and lose its font,
    // but inside a block it takes the block's.
    page += std::string("<DIV STYLE=\"font-family:arial;margin:1em 0;font-size: ") + (ios ? "24" : "18") +
            "pt;\"><B>" + forecast.titel + "</B></DIV>";
    page += std::string("<DIV STYLE=\"font-family:arial;margin:1em 0;") + (ios ? "font-size: 14pt;" : "") +
            "\"><i>" + forecast.tijd + "</i><br><br>" + forecast.tekst + "</DIV>";
    page += "<br><br><center>" + radar + "</center>" + attribution + "</body>";
    return page;
}

}  // namespace modules
