/*
 * Runs the weather screen: a forecast strip drawn on the stage and, below it, a web view with the
 * forecast text and the radar map. StartWeer starts two requests, one made by the strip and one
 * for the text feed, and both end in answered, which keeps a state per part. The load state is
 * told the screen is loaded once both parts are in; a failed part brings up the message, and
 * opnieuw asks again just for what failed. Both ways back go through StopWeer, after which
 * answered and opnieuw do nothing.
 */
#include "modules/weather_screen.h"

#include "modules/page_title.h"
#include "modules/radar_feed.h"
#include "modules/weather_page.h"

#include "text/html_escape.h"

namespace modules {

namespace {
constexpr double kTitleBar = 40;
// Name under which the feed's reply is kept and found again; under another name, copies kept
// earlier are no longer found.
constexpr const char* kRadarKopie = "weer/radar";
}  // namespace

hetweer::hetweer(platform::Device& device, stage::Library& library, const platform::SettingsFile& settings,
                 state::NavigatieOps& nav, state::LaderOps& lader, ModuleHost& host)
    : weerURL_(settings.get("radarfeedurl")),
      device_(device),
      nav_(nav),
      lader_(lader),
      host_(host),
      node_(library.make("hetweer")),
      laadstaat_(device.stage().scheduler(), library, lader, [this] { opnieuw(); }) {
    weerwidgett_ = std::make_unique<weerwidget>(device, library, settings, node_->child("weerwidgett"));
    weerwidgett_->setAnswered([this](bool ok) { answered(widgetPart_, ok); });
    weerwidgett_->setKeptShown([this](const platform::KeptCopy& c) { host_.bewaardGetoond(c); });
    // The view is placed in scaled units: with verhouding 2 and schermhoog 480 it starts at y 440
    // and is 640 wide and (480 - 220) * 2 = 520 high.
    const double v = host_.canvas().verhouding;
    webView2_ = device_.createWebView();
    webView2_->setRect({0, 220 * v, 320 * v, (host_.canvas().schermhoog - 220) * v});
    webView2_->setLoadComplete([this] { lader_.stoplader(); });
    // The radar map is the page's own frame.
    webView2_->allowFrames({host_.inst().radarUrl});
    laadstaat_.place(node_, {0, kTitleBar, 320, host_.canvas().schermhoog - kTitleBar});
    // Built once here, as the address does not change; processXMLWEER puts the same frame into
    // each page it builds.
    radar2Url_ =
        "<iframe src=\"" + text::escapeHtml(host_.inst().radarUrl) +
        "\" width=\"256\" height=\"256\" scrolling=\"no\" frameborder=\"no\" title=\"Regenradar\"></iframe>";
    const std::string home = settings.get("buienradarhome");
    radar3Url_ = "<br><br><P ALIGN=\"right\"><i><a href=\"" + text::escapeHtml(home) +
                 "\">Bron: www.buienradar.nl</a></i></P>";
    if (auto b = node_->find("widgetbalk.terug_btn")) {
        terug_ = b->released().connect([this](const stage::TouchEvent&) { terugnaar(); });
    }
}

hetweer::~hetweer() {
    // The reply handler holds a bare this, so a request still under way must not outlive the
    // object.
    if (request_) device_.http().cancel(*request_);
    webView2_->detach();
}

// The page's view is attached once the page is in: until then the ring, or the message, shows in
// the screen's own area, which a native view would cover.
void hetweer::StartWeer() {
    weerwidgett_->startwidget(320, 180, "Vevuzu", 5);
    nav_.endTap();
    loadXmlFeedWEER();
}

// `part` refers to widgetPart_ or feedPart_, so one method serves both. If the strip fails while
// the feed is in, the view is detached and stays so; when the retry brings the strip in, neither
// part is failed and the view is attached again.
void hetweer::answered(Part& part, bool ok) {
    if (stopped_) return;
    part = ok ? Part::in : Part::failed;
    if (!ok) {
        webView2_->detach();
        // One message for the screen, one pause for both parts.
        if (!laadstaat_.hasFailed()) laadstaat_.failed("Het weer kan nu niet worden geladen.");
        return;
    }
    // The message stays until all that failed is in.
    if (widgetPart_ == Part::failed || feedPart_ == Part::failed) return;
    // The text may show while the strip is still waiting; the load state ends later, when both are
    // in.
    if (feedPart_ == Part::in) webView2_->attach();
    if (widgetPart_ == Part::in && feedPart_ == Part::in) laadstaat_.loaded();
}

// What failed is asked again; what came in stays.
void hetweer::opnieuw() {
    if (stopped_) return;
    laadstaat_.loading();
    if (widgetPart_ == Part::failed) {
        // Set back before asking: if both failed and the feed answers first, a strip still marked
        // failed would make answered return before it attaches the view.
        widgetPart_ = Part::waiting;
        weerwidgett_->startwidget(320, 180, "Vevuzu", 5);
    }
    if (feedPart_ == Part::failed) {
        feedPart_ = Part::waiting;
        loadXmlFeedWEER();
    }
}

void hetweer::StopWeer() {
    // Set first: the strip's own request is not cancelled here, and its late answer must not
    // attach the view or bring up a message.
    stopped_ = true;
    laadstaat_.stop();
    webView2_->loadHtml("");
    webView2_->detach();
    if (request_) {
        device_.http().cancel(*request_);
        request_.reset();
    }
    lader_.stoplader();
}

// The screen passed in is not used: this goes to the front page, as terugnaar does, and also has
// the host run checkververs.
void hetweer::terug(state::Scherm) {
    StopWeer();
    host_.closeModule(ModuleSlot::weer, state::Scherm::voorpagina);
    host_.checkververs(true);
}

void hetweer::terugnaar() {
    StopWeer();
    host_.closeModule(ModuleSlot::weer, state::Scherm::voorpagina);
}

void hetweer::loadXmlFeedWEER() {
    laadstaat_.loading();
    request_ = device_.http().get(weerURL_, [this](const platform::HttpResponse& r) {
        // Cleared first, so that StopWeer and the destructor do not cancel a request that has
        // ended.
        request_.reset();
        // The kept copy is for status 0 alone. An error status from the server, such as 500,
        // counts as a failure even when a copy exists, and so does status 0 without a copy.
        if (r.ok) {
            processXMLWEER(r.body, r.contentType);
            device_.kept().keep({{kRadarKopie, r.body, r.contentType, device_.epochMs()}});
        } else if (const auto c = r.status == 0 ? device_.kept().find(kRadarKopie) : std::nullopt) {
            // No reply: the forecast text last read.
            processXMLWEER(c->bytes, c->contentType);
            host_.bewaardGetoond(*c);
            // A kept copy counts as in, so the screen finishes loading as it does after a fresh
            // reply.
            answered(feedPart_, true);
            return;
        }
        answered(feedPart_, r.ok);
    });
}

void hetweer::processXMLWEER(const std::string& body, const std::string& contentType) {
    const std::string page = buildWeatherPage(pageTitle(*node_), readRadarFeed(body, contentType), radar2Url_,
                                              radar3Url_, host_.inst().platformBI == "ios");
    webView2_->loadHtml(page);
}

}  // namespace modules
