/*
 * Builds and tears down one run of the app and fills the state that the areas read through their
 * hosts. A start clears the per-start state, takes the settings, measures the canvas, reads the
 * stored values, builds the run, then works out the dates and asks the edition reader to load. A
 * restart is endRun followed by start on the same root, so the root node, the picture cache and
 * the loader stay while the run is replaced. The item lists arrive through vulLijst, and logoUit
 * ends the splash once per run.
 */
#include "shell/appbasis.h"

#include "news/picture_cache.h"
#include "shell/run.h"

#include "edition/edition_reader.h"
#include "edition/full_screen_offer.h"
#include "edition/statistics.h"
#include "news/article_view.h"
#include "news/banners.h"
#include "news/category_window.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "news/gallery.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "platform/dates.h"
#include "stage/text_field.h"
#include "state/helpers.h"
#include "state/layout.h"

namespace shell {

using state::makeGuid;
using state::Scherm;

// canvas_ is declared after loader_, so the loader's constructor may only bind its reference to
// it, not read it; start then overwrites canvas_ in place, which keeps that reference good.
appbasis::appbasis(platform::Device& device, stage::Library& library, platform::SettingsFile settings,
                   MenuFactory makeMenu)
    : device_(device),
      library_(library),
      settings_(std::move(settings)),
      pictures_(std::make_unique<news::PictureCache>(device.http(), device.stage().scheduler())),
      root_(stage::Node::make("appbasis")),
      makeMenu_(std::move(makeMenu)),
      loader_(device.stage(), *root_, canvas_) {
    stage().top().addChild(root_);
    scaleCanvas();
}

appbasis::~appbasis() {
    // Both handlers capture this and act on the run, so they go before it does.
    device_.setKeyHandler({});
    device_.setActivation({});
    endRun();
    root_->removeFromParent();
}

// An earlier run must have been ended first, because the new Run is built before the assignment
// would drop the old one. During a first build run_ is still null, so nothing in it may go through
// run().
void appbasis::start() {
    // Everything but what survives a restart starts from nothing.
    nav_ = {};
    // herstart_ is left out of these resets: computeDates builds its addresses from the server
    // kept there.
    inst_ = {};
    dezeStart_ = {};
    canvas_ = {};
    opgeslagen_ = {};
    tijden_ = {};
    assignEditionSettings();  // 1
    scaleCanvas();            // 2
    readDeviceValues();       // 4, 5
    // 3, 7, 9, 10, 11, 15: the splash, the display and the areas; the edition reader starts from
    // the built-in edition.
    run_ = std::make_unique<Run>(*this);
    run_->gallery.luister();
    // The side is set first because startlader reads it: at the top the indicator gets y 15,
    // otherwise it would sit 15 above the bottom edge.
    loader_.plaatsLader(true);  // 8
    loader_.startlader();
    computeDates();               // 12
    run_->lezer.loadXmlFeedAD();  // 13
    // 14
    device_.setKeyHandler([this](platform::SystemKey k) { return handleKeyDown(k); });
    device_.setActivation([this](bool active) { active ? activateListener() : deactivateListener(); });
    run_->scrollList.toonBijgewerkt(getTime());
    if (auto t = run_->display.scrolllijst->childAs<stage::TextField>("ververs_txt"))
        t->setText("Trek omlaag om te verversen...");
    // activateListener sets appOpen again at each return to the foreground but leaves appOpen2
    // alone.
    tijden_.appOpen = stage().now();
    tijden_.appOpen2 = tijden_.appOpen;
}

void appbasis::TotaalVervers() {
    endRun();
    start();
}

// The run goes in reverse build order, so that nothing of it is left in front after a restart.
void appbasis::endRun() {
    // This also clears the loader's gestart flag, without which endSplash would refuse the next
    // run and logoUit would do nothing.
    loader_.endRun();
    run_.reset();
}

void appbasis::assignEditionSettings() {
    inst_.uitgaveBI = 13;
    inst_.partnerid = 6;
    inst_.platformBI = settings_.get("platform", "and") == "ios" ? "ios" : "and";
    inst_.mediumBI = "SP";
    inst_.versie = "V1.4";
    inst_.hashtag = "ZOROZIR";
    inst_.partneremail = settings_.get("partneremail");
    inst_.uitgavenaam = "De Zandvoeter";
    inst_.radarUrl = settings_.get("radarurl");
    const std::string feedScript = settings_.get("feedscript");
    inst_.sliderURL = feedScript + "?tem=ZDV_RSS_APP_ALL";
    inst_.categorieNaamArray = {"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"};
    // Appending relies on start having emptied inst_; otherwise each restart would add four more
    // addresses and the index would no longer match the names.
    for (const auto& naam : inst_.categorieNaamArray)
        inst_.categorieUrlArray.push_back(feedScript + "?tem=ZDV_RSS_APP&category=" + naam);
    inst_.categorieBronArray = {0, 0, 0, 0};
    inst_.vpcat = {0, 1, 2, 3};
    inst_.serverurl1 = settings_.get("serverurl1");
    inst_.serverurl2 = settings_.get("serverurl2");
    inst_.savenurl = settings_.get("savenurl");
    inst_.stellingperiode = "dag";
    inst_.maanden = {"Januari", "Februari", "Maart",     "April",   "Mei",      "Juni",
                     "Juli",    "Augustus", "September", "Oktober", "November", "December"};
}

void appbasis::scaleCanvas() {
    canvas_.schermResX = stage().widthPx();
    canvas_.schermResY = stage().heightPx();
    canvas_.verhouding = canvas_.schermResX / 320.0;
    // The layout is 320 units wide on every screen and only its height varies: 640 by 1136 pixels
    // gives a scale of 2 and a height of 320 / 640 * 1136 = 568 units.
    canvas_.schermhoog = 320.0 / canvas_.schermResX * canvas_.schermResY;
    root_->setScale(canvas_.verhouding);
    root_->setPerspective({22, 275, 200, 320});
}

void appbasis::readDeviceValues() {
    opgeslagen_.AppGUID = readStored("AppGUID");
    if (!opgeslagen_.AppGUID) {
        opgeslagen_.AppGUID = GUID();
        writeStored("AppGUID", *opgeslagen_.AppGUID);
    }
    opgeslagen_.tipnaam = readStored("tipnaam");
    opgeslagen_.tipemail = readStored("tipemail");
}

void appbasis::vulLijst(std::size_t n, news::itemlijst items) {
    auto& list = lijsten_[n];
    list = std::move(items);
    // The front-page blocks stop here; the open category and the slider also refill the gallery's
    // pictures and titles, which stay equally long and in list order.
    if (n != news::kCategoryList && n != news::kSliderList) return;
    galerij_.Gsliderpics.clear();
    galerij_.Gslidertitels.clear();
    for (const auto& it : list) {
        galerij_.Gsliderpics.emplace_back(it.largepic());
        galerij_.Gslidertitels.emplace_back(it.titel());
    }
    // The GV pair follows the slider alone, so it still holds the slider's pictures after a
    // category has overwritten the other pair.
    if (n != news::kSliderList) return;
    galerij_.GVsliderpics = galerij_.Gsliderpics;
    galerij_.GVslidertitels = galerij_.Gslidertitels;
}

void appbasis::logoUit() {
    // endSplash answers true once per run, so later calls cannot start the slider or arm the list
    // a second time.
    if (!loader_.endSplash()) return;
    run_->voorpagina.slider().startsliderF();
    if (run_->startlogo) run_->startlogo->removeFromParent();
    run_->scrollList.arm();
}

platform::PixelRect appbasis::toPixels(double x, double y, double w, double h) const {
    return {x * canvas_.verhouding, y * canvas_.verhouding, w * canvas_.verhouding, h * canvas_.verhouding};
}

void appbasis::computeDates() {
    dezeStart_.vandaag = device_.localNow();
    dezeStart_.maandag = platform::mondayOf(dezeStart_.vandaag);
    dezeStart_.huidigweek = weeknummerF(dezeStart_.vandaag);
    dezeStart_.huidigjaar = dezeStart_.vandaag.year;
    dezeStart_.proxyurl = herstart_.serverurl + "xml_proxy.php?url=";
    // Needs inst_ and the week to be filled in already. Edition 13 in week 7 of 2024 gives
    // testXML/U13W7J2024.xml, with no leading zero in the week.
    dezeStart_.advURL = herstart_.serverurl + "testXML/U" + std::to_string(inst_.uitgaveBI) + "W" +
                        std::to_string(dezeStart_.huidigweek) + "J" + std::to_string(dezeStart_.huidigjaar) +
                        ".xml";
}

int appbasis::weeknummerF(const platform::LocalDateTime& date) {
    const platform::WeekOf w = platform::isoWeek(date);
    // Besides returning the week this stores the day number, so a call with another date would
    // change it for the whole start.
    dezeStart_.dagnummer = w.dagnummer;
    return w.week;
}

std::string appbasis::getTime() const {
    return platform::timeOfDay(device_.localNow());
}

std::string appbasis::GUID() {
    return makeGuid(device_.epochMs(), device_.deviceDescription(), device_.random(),
                    [this](const std::string& s) { return device_.sha1Hex(s); });
}

}  // namespace shell
