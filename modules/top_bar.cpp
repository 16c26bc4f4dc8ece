/*
 * Moves the top bar down to uncover the menu, routes taps on the menu entries to other modules,
 * and runs the tweet wall itself. slideDown ends in startFlip, which notes the current screen, and
 * slideUp calls stopFlip, which puts that screen back. The wall goes from schuifNu through
 * loadXmlFeedTWI to drawWall, and SchuifWeg takes it down again. The widget flags, request_ and
 * webView_ are shared between these steps, because a tap, a reply or the end of a tween can arrive
 * while another step is still under way.
 */
#include "modules/top_bar.h"

#include "modules/advertising_form.h"
#include "modules/kept_tweets.h"
#include "modules/page_title.h"
#include "modules/statement.h"
#include "modules/text_size.h"
#include "modules/tip_wizard.h"
#include "modules/tweet_feed.h"
#include "modules/weather_screen.h"
#include "stage/text_field.h"
#include "stage/touch.h"
#include "state/layout.h"
#include "text/html_escape.h"

namespace modules {

namespace {
constexpr double kWallSlide = 0.5;
constexpr double kMenuSlide = 0.5;
constexpr double kHintTurn = 0.5;
constexpr double kWallBar = 40;
// Under a name of the app's, not the list's address, which the edition file fills.
constexpr const char* kMuurKopie = "tweets/muur";
}  // namespace

bovenbalk::bovenbalk(const MenuContext& context, stage::Node::Ptr bar)
    : device_(context.device),
      library_(context.library),
      settings_(context.settings),
      nav_(context.nav),
      lader_(context.lader),
      host_(context.host),
      bar_(std::move(bar)),
      laadstaat_(context.device.stage().scheduler(), context.library, context.lader, [this] {
          // A retry needs both flags: widgetactief_ says the first load was started, but SchuifWeg
          // leaves it set, so widgetnu_ must also confirm that the wall is still open.
          if (widgetactief_ && widgetnu_) loadXmlFeedTWI();
      }) {
    // The menu fills the screen above the bar once the bar has slid down.
    const double h = menuHoogte();
    // The pages are children of the bar, so a negative y of the menu's height keeps them above it
    // and they travel along when the bar slides.
    for (const char* name : {"achtergrond", "wlijst1", "wlijst2", "wlijst3"}) {
        if (auto n = bar_->child(name)) n->setY(-h);
    }
    if (auto a = bar_->child("achtergrond")) a->setHeight(h);
    if (auto l = bar_->find("wlijst2.lijnen")) l->setVisible(false);
    // Takes 0.046875 degree off the hint's turn for each unit the screen is narrower than 480: a
    // width of 320 gives 160 * 0.046875 = 7.5, so voorbeeldF turns to 52.5 instead of 60. A wider
    // screen gives a negative value and a larger turn.
    graden_ = (480 - host_.canvas().schermResX) * 0.046875;
    applyStoredTextSize(device_);
    arm();
}

MenuFactory bovenbalk::factory() {
    return [](const MenuContext& context, stage::Node::Ptr bar) -> std::unique_ptr<Menu> {
        return std::make_unique<bovenbalk>(context, std::move(bar));
    };
}

bovenbalk::~bovenbalk() {
    releaseTextSizeKeys(device_);
    // The reply handler captures a bare this without leven_'s guard, so an open request has to be
    // cancelled before the object goes.
    if (request_) device_.http().cancel(*request_);
}

double bovenbalk::menuHoogte() const {
    return host_.canvas().schermhoog - state::kRest;
}

void bovenbalk::arm() {
    // The old connections go first, because arm runs again from startFlip and voorbeeldF and a tap
    // would otherwise reach several handlers for one entry.
    entries_.clear();
    auto on = [this](const char* path, std::function<void()> fn) {
        entries_.push_back(stage::onRelease(*bar_, path, std::move(fn)));
    };
    on("wlijst1.meningmail", [this] { host_.meningMail2(); });
    on("wlijst2.social", [this] { schuifNu("social"); });
    on("wlijst2.adverteren", [this] { adverterennF(); });
    on("wlijst1.stelling", [this] { stellingF(); });
    on("wlijst2.weer", [this] { weerF(); });
    on("wlijst1.tip", [this] { mailF(); });
    on("wlijst2.tekstgrootte", [this] {
        host_.openModule(ModuleSlot::tekstgrootte,
                         std::make_unique<TextSize>(device_, library_, host_, nav_.nav().scherm),
                         state::Scherm::tekstgrootte, {kWallSlide, stage::Ease::StrongOut});
    });
}

// Puts the pages back in their resting position whatever the hint was doing. The tweens on wlijst2
// are stopped before its rotation is reset, since a running one would write its own angle over the
// 0.
void bovenbalk::restPose() {
    if (auto p2 = bar_->child("wlijst2")) {
        device_.stage().tweens().stopAll(*p2);
        p2->setRotationY(0);
        p2->setVisible(true);
    }
    if (auto p3 = bar_->child("wlijst3")) {
        p3->setRotationY(0);
        p3->setX(160);
        p3->setVisible(false);
    }
}

// Switched on before the bar slides and off in the completion of that slide, so the pages are held
// as bitmaps only while they move.
void bovenbalk::cachePages(bool cache) {
    for (const char* page : {"wlijst1", "wlijst2", "wlijst3"}) {
        if (auto p = bar_->child(page)) p->setCacheAsBitmap(cache);
    }
}

void bovenbalk::slideDown(std::function<void()> down) {
    cachePages(true);
    // The rest waits for the end of the slide: the arrow turns, the caller's down runs, and last
    // of all the flip is set up. The guard ties this completion to the lifetime of the object.
    device_.stage().tweens().to(bar_, stage::Prop::Y, host_.canvas().schermhoog - state::kTopBarHeight,
                                kMenuSlide, stage::Ease::StrongOut,
                                leven_.guard([this, down = std::move(down)] {
                                    cachePages(false);
                                    if (auto pijl = bar_->child("pijl_mc"))
                                        device_.stage().tweens().to(pijl, stage::Prop::Rotation, 180, 0.5);
                                    // Read before down() runs, so that a change it makes to
                                    // menueerst cannot suppress the hint at this opening.
                                    const bool eerder = nav_.nav().menueerst;
                                    if (down) down();
                                    startFlip(eerder);
                                }));
}

void bovenbalk::slideUp(bool overArticle, std::function<void()> up) {
    cachePages(true);
    device_.stage().tweens().to(bar_, stage::Prop::Y, 0, kMenuSlide, stage::Ease::StrongOut,
                                leven_.guard([this, overArticle, up = std::move(up)] {
                                    cachePages(false);
                                    auto pijl = bar_->child("pijl_mc");
                                    // When the menu closes over an article the arrow keeps its
                                    // turned position.
                                    if (!overArticle && pijl)
                                        device_.stage().tweens().to(pijl, stage::Prop::Rotation, 0, 0.5);
                                    if (up) up();
                                }));
    // Runs as soon as the slide starts, not at its end, so the earlier screen is already set again
    // when up() is called.
    stopFlip();
}

void bovenbalk::startFlip(bool eerder) {
    // stopFlip writes this value back, so it is taken after down() and before anything is opened
    // from the menu.
    menuVorigScherm_ = nav_.nav().scherm;
    restPose();
    arm();
    if (!eerder) voorbeeldF();
}

// Once per run: the lower half of the menu turns like a page and back, to show it can be turned.
void bovenbalk::voorbeeldF() {
    auto page = bar_->child("wlijst2");
    if (!page) return;
    if (auto l = page->child("lijnen")) l->setVisible(true);
    // Two tweens in a row, half a second each: out to 60 - graden_, then back to 0 from the first
    // one's completion. The fold lines show only during the turn.
    device_.stage().tweens().to(page, stage::Prop::RotationY, 60 - graden_, kHintTurn, stage::Ease::StrongOut,
                                leven_.guard([this, page] {
                                    device_.stage().tweens().to(page, stage::Prop::RotationY, 0, kHintTurn,
                                                                stage::Ease::StrongIn,
                                                                leven_.guard([this, page] {
                                                                    arm();
                                                                    if (auto l = page->child("lijnen"))
                                                                        l->setVisible(false);
                                                                    restPose();
                                                                }));
                                }));
}

void bovenbalk::stopFlip() {
    nav_.setScherm(menuVorigScherm_);
    restPose();
    if (auto bp = bar_->child("bp")) bp->setAlpha(0);
}

void bovenbalk::mailF() {
    // Has to be read before openModule, which is handed the tip wizard's own screen; tipterug
    // passes the saved one to closeModule. The advertising form uses the same field.
    huidigscherm_ = nav_.nav().scherm;
    host_.openModule(
        ModuleSlot::tip,
        std::make_unique<tipwidget>(device_, library_, nav_, lader_, host_, [this] { tipterug(); }),
        state::Scherm::tipArtikel, {kWallSlide, stage::Ease::StrongOut});
}

void bovenbalk::tipterug() {
    host_.closeModule(ModuleSlot::tip, huidigscherm_, {kWallSlide, stage::Ease::StrongOut});
}

void bovenbalk::adverterennF() {
    huidigscherm_ = nav_.nav().scherm;
    host_.openModule(
        ModuleSlot::adverteren,
        std::make_unique<adverterenWidget>(device_, library_, lader_, host_, [this] { adverterenstop(); }),
        state::Scherm::adverteren, {kWallSlide, stage::Ease::StrongOut});
}

void bovenbalk::stellingF() {
    host_.openModule(ModuleSlot::stelling,
                     std::make_unique<SVDD>(device_, library_, settings_, nav_, lader_, host_),
                     state::Scherm::stelling);
}

void bovenbalk::weerF() {
    host_.openModule(ModuleSlot::weer,
                     std::make_unique<hetweer>(device_, library_, settings_, nav_, lader_, host_),
                     state::Scherm::weer);
}

void bovenbalk::adverterenstop() {
    host_.closeModule(ModuleSlot::adverteren, huidigscherm_, {kWallSlide, stage::Ease::StrongOut});
}

// Resets the flags, puts a fresh panel to the right of the screen and slides it in. The web view
// and the feed wait for the end of the slide, so until then the wall is open without a view, a
// case moveBack allows for.
void bovenbalk::schuifNu(const std::string& kind) {
    widgetnu_ = true;
    widgetonderbroken_ = false;
    widgetactief_ = false;
    widget_ = kind;
    // An earlier panel may still be sliding out; it is taken off the bar at once.
    if (wall_) wall_->removeFromParent();
    wall_ = library_.make("Widget");
    // At x 320 the panel starts just past the right edge of the 320 wide stage. Its y cancels the
    // bar's lowered position, as for the menu pages.
    wall_->setPos(320, -menuHoogte());
    bar_->addChild(wall_);
    if (auto b = wall_->find("widgetbalk.terug_btn")) {
        wallBack_ = b->released().connect([this](const stage::TouchEvent&) { moveBack(); });
    }
    device_.stage().tweens().to(
        wall_, stage::Prop::X, 0, kWallSlide, stage::Ease::StrongOut, leven_.guard([this] {
            webView_ = device_.createWebView();
            webView_->setLoadComplete([this] { lader_.stoplader(); });
            laadstaat_.place(wall_, {0, kWallBar, 320, host_.canvas().schermhoog - kWallBar});
            laadstaat_.loading();
            // SchuifWeg may have run during the slide; its flag keeps the feed from being fetched
            // for a wall that is leaving.
            if (widget_ != "social" || widgetonderbroken_) return;
            const double v = host_.canvas().verhouding;
            // The web view's rectangle is scaled by verhouding, while laadstaat_ is placed in
            // stage units. With a ratio of 2 and a height of 480 it becomes 0, 80, 640, 880.
            webView_->setRect({0, kWallBar * v, 320 * v, (host_.canvas().schermhoog - kWallBar) * v});
            widgetactief_ = true;
            loadXmlFeedTWI();
        }));
}

void bovenbalk::loadXmlFeedTWI() {
    laadstaat_.loading();
    // One request at a time: a retry cancels the previous one, so two replies cannot both draw the
    // wall.
    if (request_) device_.http().cancel(*request_);
    request_ = device_.http().get(host_.editie().TWIURL, [this](const platform::HttpResponse& r) {
        // Cleared first, so that neither SchuifWeg nor the destructor cancels a request that has
        // already been answered.
        request_.reset();
        if (auto tweets = wallTweets(device_, host_, kMuurKopie, r, AantalTweets)) {
            drawWall(tweets->tweets, tweets->offline);
        } else {
            laadstaat_.failed("De tweets kunnen nu niet worden geladen.");
        }
    });
}

// Draws straight from a given body. readTweets turns an unreadable one into an empty list, so the
// result is then a page without tweets and not the failure message.
void bovenbalk::processXMLTWI(const std::string& body, const std::string& contentType) {
    drawWall(readTweets(body, AantalTweets, contentType));
}

void bovenbalk::drawWall(const std::vector<Tweet>& tweets, const std::string& offline) {
    const bool ios = host_.inst().platformBI == "ios";
    // Kept in a member even when there is no view, because moveBack loads it again without a new
    // request.
    webviewBURL_ = buildWallPage(
        pageTitle(*wall_), tweets, ios,
        [ios](const Tweet& t) {
            const std::string line =
                "<i>" + text::escapeHtml(t.name) + "  - " + wallTime(t.created_at) + "</i>";
            if (ios) return "<P STYLE=\"float:left; font-family:arial;font-size: 13pt;\">" + line + "</P>";
            return "<P STYLE=\"float:left; font-family:arial;\">" + line +
                   "</P><P STYLE=\"float:right; font-family:arial;\"></P>";
        },
        offline);
    if (!webView_) return;
    laadstaat_.loaded();
    webView_->attach();
    webView_->loadHtml(webviewBURL_);
    lader_.stoplader();
}

// Steps back one level per tap: first through the view's history, then from an outside page to the
// stored wall page, and from the wall page itself out of the wall.
void bovenbalk::moveBack() {
    if (!webView_) {
        SchuifWeg();
        return;
    }
    if (webView_->canGoBack()) {
        webView_->goBack();
        return;
    }
    const std::string loc = webView_->location();
    // Any of these three forms of location counts as the wall's own page, from which back closes
    // the wall.
    if (loc == platform::WebView::kHtmlLocation || loc.find("text/html") != std::string::npos ||
        loc.find("<head>") != std::string::npos) {
        SchuifWeg();
    } else {
        webView_->loadHtml(webviewBURL_);
    }
}

void bovenbalk::toonStellingTitel(const std::string& titel) {
    if (auto t = bar_->childAs<stage::TextField>("wlijst1.stelling.titel")) t->setText(titel);
}

// Everything that could still act on the wall is stopped before the panel slides out: the retry,
// the request, the view and the back button. Without a panel it ends after that, so calling it
// with no wall open does no harm.
void bovenbalk::SchuifWeg() {
    widgetnu_ = false;
    widgetonderbroken_ = true;
    laadstaat_.stop();
    lader_.stoplader();
    if (request_) device_.http().cancel(*request_);
    request_.reset();
    if (widgetactief_ && webView_) webView_->detach();
    webView_.reset();
    wallBack_.disconnect();
    if (!wall_) return;
    // The copy keeps the node alive during the tween and identifies it at the end.
    auto wall = wall_;
    device_.stage().tweens().to(wall, stage::Prop::X, 320, kWallSlide, stage::Ease::StrongOut,
                                leven_.guard([this, wall] {
                                    wall->removeFromParent();
                                    // schuifNu may have put a new panel in wall_ meanwhile; that
                                    // one must stay.
                                    if (wall_ == wall) wall_.reset();
                                }));
}

}  // namespace modules
