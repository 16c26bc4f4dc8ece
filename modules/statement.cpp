/*
 * Runs the statement screen on two native web views: webViewT_ shows the tweet wall, reply forms
 * and the how-to page, while webView_ shows the tweet form in the sliding box. A timer tick or a
 * return to the wall leads to loadXmlFeedTWI, whose reply goes through wallTweets to drawWall. The
 * flags SWVactief_, wallShown_ and wallLeft_ record what is open and decide what back does and
 * whether the wall view may be attached. Native views cover the stage, so they are detached before
 * a notice or a sliding box has to be seen.
 */
#include "modules/statement.h"

#include "modules/kept_tweets.h"
#include "modules/page_title.h"
#include "modules/tweet_feed.h"
#include "stage/text_field.h"
#include "stage/touch.h"
#include "state/helpers.h"
#include "text/html_escape.h"

namespace modules {

namespace {
constexpr double kBoxSlide = 1.0;
constexpr double kRefreshMs = 60'000;
// The wall's top and the bottom bar's height in canvas units; the constructor also uses both as
// plain numbers for node sizes and positions, so they change together.
constexpr double kWallTop = 106.67;
constexpr double kBottomBar = 40;

std::string hoePagina(bool ios) {
    return std::string(
               "<head><title>Hoe werkt het?</title><meta name=\"viewport\" content=\"width=device-width, "
               "initial-scale=") +
           (ios ? "0.8" : "1.0") + "\"/><style type=\"text/css\">body { margin: 10; }</style></head><body>" +
           "<P STYLE=\"font-family:arial;font-size: " + (ios ? "24" : "18") +
           "pt;\"><B>Hoe werkt het?</B></P>" + "<P STYLE=\"font-family:arial;" +
           (ios ? "font-size: 14pt;" : "") + "\">" +
           "Je kunt op de stelling van de dag reageren door middel van je twitter account. Bij het plaatsten "
           "van een "
           "tweet zetten wij vast onze hashtag(#) in je tweet. Door deze hashtag wordt je bericht in het "
           "chatvenster "
           "van de app geplaatst.<br>Verwijder deze dus niet!<br><br>Het registratie en inlogproces vind via "
           "de "
           "beveiligde verbinding van twitter plaats. Wij hebben geen toegang tot jou persoonlijke "
           "gegevens.<br><br>"
           "Wanneer je tweet niet verschijnt, dan is je account alleen zichtbaar voor goedgekeurde "
           "followers. Deze "
           "instelling kun je aanpassen in je eigen twitter account.</P><br><br><br><br><br><br>";
}
}  // namespace

SVDD::SVDD(platform::Device& device, stage::Library& library, const platform::SettingsFile& settings,
           state::NavigatieOps& nav, state::LaderOps& lader, ModuleHost& host)
    : device_(device),
      settings_(settings),
      nav_(nav),
      lader_(lader),
      host_(host),
      node_(library.make("SVDD")),
      tweetververs_(device.stage().scheduler(), kRefreshMs),
      laadstaat_(device.stage().scheduler(), library, lader, [this] {
          // The load state's callback loads nothing while the how-to page or the tweet box is
          // open, where a new wall would be in the way.
          if (nav_.nav().scherm == state::Scherm::stelling && SWVactief_ == 0) loadXmlFeedTWI();
      }) {
    if (auto t = node_->childAs<stage::TextField>("kop.stelling_txt")) {
        t->setText(host_.editie().svdd);
        t->setBold(true);
    }
    // Web views take rectangles multiplied by verhouding, nodes take plain canvas units. With v =
    // 2 and h = 568 the wall view starts at y 200 and is 640 wide and 856 high.
    const double v = host_.canvas().verhouding, h = host_.canvas().schermhoog;
    webViewT_ = device_.createWebView();
    webViewT_->setRect({0, 100 * v, 320 * v, (h - 140) * v});
    webView_ = device_.createWebView();
    webView_->setRect({0, 40 * v, 320 * v, (h - 80) * v});
    if (auto a = node_->find("tweets.tweetachter")) a->setHeight(h - 106.67);
    if (auto o = node_->child("onderbalk")) o->setY(h - 40);
    if (auto a = node_->find("tweetbox.achter")) a->setHeight(h - 80);
    hoestring_ = hoePagina(host_.inst().platformBI == "ios");
    laadstaat_.place(node_, {0, kWallTop, 320, h - kWallTop - kBottomBar});

    auto on = [this](const char* path, std::function<void()> fn) {
        knoppen_.push_back(stage::onRelease(*node_, path, std::move(fn)));
    };
    on("onderbalk.tweet_btn", [this] { tweetF(); });
    on("onderbalk.hoe_btn", [this] { hoeF(); });
    on("geplaatst.doorgaan_btn", [this] { doorgaanTF(); });
    on("tweetbox.widgetbalk.terug_btn", [this] { moveBack(); });
    // Kept apart from knoppen_, because hoeF and hoeterug swap the handler of this one button.
    if (auto b = node_->find("widgetbalk.terug_btn")) {
        terug_ = b->released().connect([this](const stage::TouchEvent&) { nuterugF(); });
    }
    // Ends the loader that tweetF starts when it opens the tweet form.
    webView_->setLoadComplete([this] { lader_.stoplader(); });
    webView_->setLocationChanged([this](const std::string& l) { getUpdate(l); });
    webViewT_->setLocationChanged([this](const std::string& l) { getUpdateT(l); });
    tweetTick_ = tweetververs_.ticked().connect([this] { loadXmlFeedTWI(); });
}

SVDD::~SVDD() {
    // The reply callbacks capture this, so requests still under way are cancelled before the
    // members go.
    for (auto id : requests_) device_.http().cancel(id);
}

// The how-to page is a screen of its own for navigation, but it is shown in this module's wall
// view.
bool SVDD::owns(state::Scherm s) const {
    return s == state::Scherm::stelling || s == state::Scherm::stellingHoe;
}

// Undoes the innermost step first: the how-to page, then the tweet box, then a reply form in the
// wall view. With none of these open the module closes and the front page returns.
void SVDD::terug(state::Scherm s) {
    if (s == state::Scherm::stellingHoe) {
        hoeterug();
    } else if (SWVactief_ == 1) {
        moveBack();
    } else if (wallLeft_) {
        backToWall();
    } else {
        stopStelling();
        host_.closeModule(ModuleSlot::stelling, state::Scherm::voorpagina);
        host_.checkververs(true);
    }
}

std::string SVDD::intent() const {
    return settings_.get("twitterintent");
}

std::string SVDD::feedUrl() const {
    // Needs hashtag_ to be set; loadXmlFeedTWI does that before it asks for this address.
    return host_.inst().savenurl + "twitterC2.php?url=" + hashtag_ + "%20since%3A" +
           host_.editie().SVDDvandaag;
}

// The wall view is attached once the wall is in: until then the ring, or the message, shows where
// the wall will be, which the native view would cover.
void SVDD::startStelling() {
    nav_.endTap();
    tweetververs_.reset();
    tweetververs_.start();
    loadXmlFeedTWI();
}

void SVDD::stopStelling() {
    if (auto box = node_->child("tweetbox")) {
        // A slide still running would go on moving the box after it is put back at -320, its
        // closed position.
        device_.stage().tweens().stopAll(*box);
        box->setVisible(false);
        box->setX(-320);
    }
    if (auto g = node_->child("geplaatst")) g->setVisible(false);
    webView_->detach();
    tweetververs_.stop();
    webViewT_->detach();
    sluitLader();
}

// Drops the requests under way and both loading signs, so that no late reply can draw the wall or
// attach its view.
void SVDD::sluitLader() {
    for (auto id : requests_) device_.http().cancel(id);
    requests_.clear();
    laadstaat_.stop();
    lader_.stoplader();
}

// Each reply that arrives redraws the wall, also when an earlier request is still under way. A
// wall that fails keeps the page it shows; one that has none yet says so.
void SVDD::loadXmlFeedTWI() {
    // Read again at each load, so that a new edition's hashtag is followed without reopening the
    // screen.
    hashtag_ = host_.editie().hashtag;
    // With a wall in view the general loader marks a refresh; before the first wall the load
    // state's ring fills its place.
    if (wallShown_) {
        lader_.plaatsLader(true);
        lader_.startlader();
    } else {
        laadstaat_.loading();
    }
    // The id is known once get returns, while the callback is made before that; the shared holder
    // lets the callback find its own entry in requests_ and erase it.
    const auto id = std::make_shared<platform::RequestId>();
    // Kept per hashtag: offline on another day the statement and its tweets are still the kept ones.
    *id = device_.http().get(
        feedUrl(), [this, id, kopie = "tweets/stelling/" + hashtag_](const platform::HttpResponse& r) {
            std::erase(requests_, *id);
            if (!r.ok && wallShown_) {
                lader_.stoplader();
            } else if (auto tweets = wallTweets(device_, host_, kopie, r, AantalTweets)) {
                drawWall(std::move(tweets->tweets), tweets->offline);
            } else {
                webViewT_->detach();
                laadstaat_.failed("De tweets kunnen nu niet worden geladen.");
            }
        });
    requests_.push_back(*id);
}

// Draws a feed body handed in directly, without a request and without an offline text.
void SVDD::processXMLTWI(const std::string& body, const std::string& contentType) {
    drawWall(readTweets(body, AantalTweets, contentType));
}

void SVDD::drawWall(std::vector<Tweet> tweets, const std::string& offline) {
    const std::string own = "#<em>" + hashtag_ + "</em>";
    // The hashtag is on the whole wall, so it is left out of the texts: with hashtag "dag", "Eens
    // #<em>dag</em>" becomes "Eens ".
    for (auto& t : tweets) t.text = state::replaceAll(t.text, own, "");
    const bool ios = host_.inst().platformBI == "ios";
    const std::string reply = intent() + "/intent/tweet?in_reply_to=";
    const std::string page = buildWallPage(
        pageTitle(*node_), tweets, ios,
        [&](const Tweet& t) {
            // The whole address is escaped, since it stands in an attribute and joins its
            // parameters with an ampersand.
            const std::string link =
                "<a href=\"" + text::escapeHtml(reply + t.id + "&hashtags=" + hashtag_) + "\">Reageer</a>";
            const std::string name = text::escapeHtml(t.name);
            // On iOS name and link share one paragraph; elsewhere the name floats left and the
            // link right.
            if (ios)
                return "<P STYLE=\"float:left; font-family:arial;font-size: 13pt;\"><i>" + name +
                       "  -  </i>" + link + "</P>";
            return "<P STYLE=\"float:left; font-family:arial;\"><i>" + name +
                   "</i></P><P STYLE=\"float:right; font-family:arial;\">" + link + "</P>";
        },
        offline);
    webViewT_->loadHtml(page);
    wallShown_ = true;
    // The new page replaces whatever the view held, a reply form included, so back no longer has a
    // form to leave.
    wallLeft_ = false;
    laadstaat_.loaded();
    lader_.stoplader();
    // Not over the tweet box nor over the notice of a placed tweet.
    auto placed = node_->child("geplaatst");
    if (SWVactief_ == 0 && !(placed && placed->visible())) webViewT_->attach();
}

// A wall already loaded only needs its view attached again; otherwise a load is started and
// drawWall attaches the view.
void SVDD::toonWall() {
    if (wallShown_) {
        webViewT_->attach();
    } else {
        loadXmlFeedTWI();
    }
}

// Makes room for the tweet box: the timer and requests stop before the view goes, so that nothing
// brings the wall back over it. startOverhead is the counterpart.
void SVDD::stopOverhead() {
    tweetververs_.stop();
    sluitLader();
    webViewT_->detach();
}

void SVDD::startOverhead() {
    tweetververs_.reset();
    tweetververs_.start();
    toonWall();
}

void SVDD::tweetF() {
    stopOverhead();
    SWVactief_ = 1;
    auto box = node_->child("tweetbox");
    box->setVisible(true);
    // Its own bar with its arrow lies over the statement's while it is open.
    node_->bringToFront(*box);
    // Opens Twitter's form with the hashtag filled in, the one the last load stored.
    twitterUrl_ = intent() + "/intent/tweet?hashtags=" + hashtag_;
    // The native view cannot slide along with the box, so it is attached and loaded once the slide
    // has ended. The guard ties that step to leven_, as it uses this.
    device_.stage().tweens().tween(box, stage::Prop::X, stage::Ease::StrongOut, -320, 0, kBoxSlide,
                                   leven_.guard([this] {
                                       sluitLader();
                                       lader_.plaatsLader(true);
                                       lader_.startlader();
                                       webView_->attach();
                                       webView_->loadUrl(twitterUrl_);
                                   }));
}

void SVDD::getUpdate(const std::string& location) {
    if (location.find("tweet/complete") == std::string::npos) return;
    // The notice is made visible before the box closes, because sluitSWFbox checks it to decide
    // whether the wall view must stay off.
    toonGeplaatst();
    sluitSWFbox();
}

void SVDD::getUpdateT(const std::string& location) {
    // A reply form opens in the wall view itself. The flag stays set after the tweet is placed, so
    // that doorgaanTF reloads the wall instead of showing the form's last page.
    if (location.find("/intent/") != std::string::npos) wallLeft_ = true;
    if (location.find("tweet/complete") == std::string::npos) return;
    webViewT_->detach();
    toonGeplaatst();
}

void SVDD::backToWall() {
    wallLeft_ = false;
    // The view now holds a page of the reply form, so the load must start as a first one, with the
    // ring, and not keep that page if it fails.
    wallShown_ = false;
    if (auto g = node_->child("geplaatst")) g->setVisible(false);
    webViewT_->detach();
    tweetververs_.reset();
    tweetververs_.start();
    loadXmlFeedTWI();
}

// The notice must show above everything: the wall view stays off until the reader continues.
void SVDD::toonGeplaatst() {
    if (auto g = node_->child("geplaatst")) {
        g->setVisible(true);
        node_->bringToFront(*g);
    }
}

void SVDD::sluitSWFbox() {
    startOverhead();
    // startOverhead may just have attached the wall view, which would cover the notice of a placed
    // tweet.
    if (auto g = node_->child("geplaatst"); g && g->visible()) webViewT_->detach();
    webView_->loadHtml("");
    webView_->detach();
    auto box = node_->child("tweetbox");
    // The completion holds the box and not this, so it needs no guard from leven_.
    device_.stage().tweens().to(box, stage::Prop::X, -320, kBoxSlide, stage::Ease::StrongOut,
                                [box] { box->setVisible(false); });
    SWVactief_ = 0;
}

void SVDD::moveBack() {
    // Steps back through the pages visited inside the tweet form first; the box closes when there
    // are none left.
    if (webView_->canGoBack()) {
        webView_->goBack();
        return;
    }
    sluitSWFbox();
}

void SVDD::doorgaanTF() {
    // After a reply the wall has to be loaded anew; after a tweet from the box the wall page is
    // still in its view and can simply return.
    if (wallLeft_) return backToWall();
    if (auto g = node_->child("geplaatst")) g->setVisible(false);
    toonWall();
}

void SVDD::hoeF() {
    tweetververs_.stop();
    sluitLader();
    webView_->detach();
    // The old handler goes first, or one tap would both leave the how-to page and close the
    // module.
    terug_.disconnect();
    if (auto b = node_->find("widgetbalk.terug_btn")) {
        terug_ = b->released().connect([this](const stage::TouchEvent&) { hoeterug(); });
    }
    auto box = node_->child("tweetbox");
    // Anywhere but at -320 the box is open or still sliding, so the how-to page waits until it has
    // slid away.
    if (box->x() != -320) {
        SWVactief_ = 0;
        device_.stage().tweens().to(box, stage::Prop::X, -320, kBoxSlide, stage::Ease::StrongOut,
                                    leven_.guard([this] { hoeverder(); }));
        return;
    }
    hoeverder();
}

// The refresh pauses while the how-to page shows, so a tick never replaces it by the wall.
void SVDD::hoeverder() {
    nav_.setScherm(state::Scherm::stellingHoe);
    // The how-to page takes over the wall's view, so the next load has no wall to fall back on and
    // must begin with the ring.
    wallShown_ = false;
    webViewT_->attach();
    if (auto box = node_->child("tweetbox")) box->setVisible(false);
    webViewT_->loadHtml(hoestring_);
}

// Undoes hoeF: the screen, the arrow's handler and the timer are restored, and the wall is fetched
// again because the how-to page replaced it.
void SVDD::hoeterug() {
    nav_.setScherm(state::Scherm::stelling);
    terug_.disconnect();
    if (auto b = node_->find("widgetbalk.terug_btn")) {
        terug_ = b->released().connect([this](const stage::TouchEvent&) { nuterugF(); });
    }
    tweetververs_.reset();
    tweetververs_.start();
    loadXmlFeedTWI();
}

// The bar's arrow closes the module directly, where terug first steps back out of a tweet box or
// reply form.
void SVDD::nuterugF() {
    stopStelling();
    host_.closeModule(ModuleSlot::stelling, state::Scherm::voorpagina);
}

}  // namespace modules
