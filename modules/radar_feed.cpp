/*
 * Parses the feed's XML and returns three texts of today's forecast, passed through the HTML
 * filter.
 */
#include "modules/radar_feed.h"

#include <pugixml.hpp>

#include "platform/xml_reader.h"

#include "text/html_fragment.h"

namespace modules {

RadarForecast readRadarFeed(const std::string& body, const std::string& contentType) {
    pugi::xml_document doc;
    platform::readXml(doc, body, contentType);
    // In pugixml a missing element gives a null node whose children are null too, so an absent
    // level ends as an empty text without checks here.
    const auto vandaag = doc.document_element().child("weergegevens").child("verwachting_vandaag");
    return {text::harmlessHtml(vandaag.child("tijdweerbericht").text().as_string()),
            text::harmlessHtml(vandaag.child("titel").text().as_string()),
            text::harmlessHtml(vandaag.child("tekst").text().as_string())};
}

}  // namespace modules
