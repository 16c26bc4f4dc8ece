/*
 * Finds the screen's heading text field and wraps its escaped text in a title element, which stays
 * empty without that field.
 */
#include "modules/page_title.h"

#include "stage/text_field.h"
#include "text/html_escape.h"

namespace modules {

std::string pageTitle(const stage::Node& screen) {
    const auto heading = screen.childAs<stage::TextField>("widgetbalk.titel_txt");
    return "<title>" + text::escapeHtml(heading ? heading->text() : std::string()) + "</title>";
}

}  // namespace modules
