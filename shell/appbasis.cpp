#include "shell/appbasis.h"

#include "shell/dates.h"
#include "shell/helpers.h"

namespace shell {

appbasis::appbasis(platform::Device& device, stage::Library& library, SettingsFile settings)
    : device_(device),
      library_(library),
      settings_(std::move(settings)),
      root_(stage::Node::make("appbasis")) {
    stage().top().addChild(root_);
    // The fallback state starts on the primary server and lives across restarts.
    serverurl = settings_.get("serverurl1");
}

appbasis::~appbasis() {
    if (editionRequest_) device_.http().cancel(*editionRequest_);
    root_->removeFromParent();
}

void appbasis::start() {
    assignEditionSettings();                   // 1
    scaleCanvas();                             // 2
    readDeviceValues();                        // 4, 5
    startSplash();                             // 7
    templader_ = {library_.make("laadding")};  // 8
    laderboven = true;
    startlader();
    svdd.clear();      // 9
    placeDisplay();    // 10
    createWebViews();  // 11, 15
    computeDates();    // 12
    loadXmlFeedAD();   // 13
    scherm = 0;        // 14
    HPbijgewerkt = getTime();
    appOpen = stage().now();
    appOpen2 = appOpen;
}

void appbasis::TotaalVervers() {
    tearDown();
    start();
}

// Everything of the previous run goes, so that nothing of it is left in front after the restart.
void appbasis::tearDown() {
    if (editionRequest_) device_.http().cancel(*editionRequest_);
    editionRequest_.reset();
    stoplader();
    for (const auto& c : root_->children()) stage().tweens().stopAll(*c);
    if (startlogo_) {
        stage().tweens().stopAll(*startlogo_);
        for (const auto& n : {startlogo_->find("lader.balk"), startlogo_->find("lader.lijn")}) {
            if (n) stage().tweens().stopAll(*n);
        }
    }
    root_->removeAllChildren();
    startlogo_.reset();
    templader_.clear();
    articleView_.reset();
    panelView_.reset();
    gestart = false;
}

void appbasis::assignEditionSettings() {
    uitgaveBI = 13;
    partnerid = 6;
    platformBI = settings_.get("platform", "and") == "ios" ? "ios" : "and";
    mediumBI = "SP";
    versie = "V1.4";
    hashtag = "ZOROZIR";
    partneremail = settings_.get("partneremail");
    delenbasis.clear();
    uitgavenaam = "De Zandvoeter";
    radarUrl = settings_.get("radarurl");
    const std::string feedScript = settings_.get("feedscript");
    sliderURL = feedScript + "?tem=ZDV_RSS_APP_ALL";
    categorieNaamArray = {"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"};
    categorieUrlArray.clear();
    for (const auto& naam : categorieNaamArray)
        categorieUrlArray.push_back(feedScript + "?tem=ZDV_RSS_APP&category=" + naam);
    categorieBronArray = {0, 0, 0, 0};
    categorieAcArray.clear();
    vpcat = {0, 1, 2, 3};
    serverurl1 = settings_.get("serverurl1");
    serverurl2 = settings_.get("serverurl2");
    if (serverurl.empty()) serverurl = serverurl1;
    proxyurl = serverurl + "xml_proxy.php?url=";
    stellingperiode = "dag";
    nversie.clear();
    versieurl.clear();
    maanden = {"Januari", "Februari", "Maart",     "April",   "Mei",      "Juni",
               "Juli",    "Augustus", "September", "Oktober", "November", "December"};
}

void appbasis::scaleCanvas() {
    schermResX = stage().widthPx();
    schermResY = stage().heightPx();
    verhouding = schermResX / 320.0;
    schermhoog = 320.0 / schermResX * schermResY;
    root_->setScale(verhouding);
    root_->setPerspective({22, 275, 200, 320});
}

void appbasis::readDeviceValues() {
    AppGUID = readStored("AppGUID");
    if (!AppGUID) {
        AppGUID = GUID();
        writeStored("AppGUID", *AppGUID);
    }
    tipnaam = readStored("tipnaam");
    tipemail = readStored("tipemail");
}

void appbasis::startSplash() {
    startlogo_ = library_.make("startlogo");
    root_->addChild(startlogo_);
    auto balk = startlogo_->find("lader.balk");
    auto lijn = startlogo_->find("lader.lijn");
    if (balk) balk->setWidth(0);
    if (lijn) {
        lijn->setWidth(0);
        stage().tweens().to(lijn, stage::Prop::Width, 300, 2.0);
    }
}

void appbasis::placeDisplay() {
    startlogo_->setPos(160, schermhoog / 2);
    startlogo_->setMouseEnabled(false);
    startlogo_->setMouseChildren(false);
}

platform::PixelRect appbasis::toPixels(double x, double y, double w, double h) const {
    return {x * verhouding, y * verhouding, w * verhouding, h * verhouding};
}

void appbasis::createWebViews() {
    articleView_ = device_.createWebView();
    articleView_->setRect(toPixels(0, 66.65, 320, schermhoog - 106.65));
    panelView_ = device_.createWebView();
    panelView_->setRect(toPixels(0, 40, 320, schermhoog - 40));
}

void appbasis::computeDates() {
    vandaag = device_.localNow();
    huidigweek = weeknummerF(vandaag);
    huidigjaar = vandaag.year;
    SVDDvandaag = std::to_string(vandaag.year) + "-" + std::to_string(vandaag.month) + "-" +
                  std::to_string(vandaag.day);
    advURL = serverurl + "testXML/U" + std::to_string(uitgaveBI) + "W" + std::to_string(huidigweek) + "J" +
             std::to_string(huidigjaar) + ".xml";
}

void appbasis::loadXmlFeedAD() {
    if (editionRequest_) device_.http().cancel(*editionRequest_);
    // What the file holds is read by the edition reader; until it arrives the splash stays up.
    editionRequest_ =
        device_.http().get(advURL, [this](const platform::HttpResponse&) { editionRequest_.reset(); });
}

int appbasis::weeknummerF(const platform::LocalDateTime& date) {
    const WeekOf w = isoWeek(date);
    dagnummer = w.dagnummer;
    return w.week;
}

platform::LocalDateTime appbasis::maandagd(const platform::LocalDateTime& date) {
    return mondayOf(date);
}

std::string appbasis::getTime() const {
    return timeOfDay(device_.localNow());
}

std::string appbasis::GUID() {
    return makeGuid(device_.epochMs(), device_.deviceDescription(), device_.random(),
                    [this](const std::string& s) { return device_.sha1Hex(s); });
}

}  // namespace shell
