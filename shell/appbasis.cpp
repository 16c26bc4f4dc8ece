#include "shell/appbasis.h"

#include "edition/banners.h"
#include "edition/edition_reader.h"
#include "edition/full_screen_offer.h"
#include "edition/statistics.h"
#include "news/article_view.h"
#include "news/category_window.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "shell/dates.h"
#include "shell/helpers.h"
#include "stage/text_field.h"

namespace shell {

appbasis::appbasis(platform::Device& device, stage::Library& library, SettingsFile settings,
                   MenuFactory makeMenu)
    : device_(device),
      library_(library),
      settings_(std::move(settings)),
      root_(stage::Node::make("appbasis")),
      makeMenu_(std::move(makeMenu)) {
    stage().top().addChild(root_);
    // The fallback state starts on the primary server and lives across restarts.
    serverurl = settings_.get("serverurl1");
}

appbasis::~appbasis() {
    device_.setKeyHandler({});
    device_.setActivation({});
    tearDown();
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
    clearEditionLists();
    NstartY = voorpagina_->eersteRij();
    loadXmlFeedAD();  // 13
    // 14
    nav_.scherm = Scherm::voorpagina;
    nav_.Alklik = false;
    nav_.berichtbezig = false;
    nav_.berichtniveau = 0;
    nav_.menuNeer = false;
    nav_.sp = CatModus::nee;
    nav_.catluister = true;
    nav_.adgeklikt = false;
    nav_.voorpaginaKnop = true;
    nav_.addKnop = true;
    nav_.menueerst = false;
    nav_.catGevuld = false;
    nav_.vorigSchermY.reset();
    device_.setKeyHandler([this](platform::SystemKey k) { return handleKeyDown(k); });
    device_.setActivation([this](bool active) { active ? activateListener() : deactivateListener(); });
    nav_.interkeus = Gebaar::lijst;
    HPbijgewerkt = getTime();
    if (auto t = scrolllijst_->childAs<stage::TextField>("bijgewerkt_txt")) t->setText(HPbijgewerkt);
    if (auto t = scrolllijst_->childAs<stage::TextField>("ververs_txt"))
        t->setText("Trek omlaag om te verversen...");
    appOpen = stage().now();
    appOpen2 = appOpen;
}

void appbasis::TotaalVervers() {
    tearDown();
    start();
}

// Everything of the previous run goes, so that nothing of it is left in front after the restart.
void appbasis::tearDown() {
    editie_.reset();
    banners_.reset();
    aanbieding_.reset();
    feeds_.reset();
    voorpagina_.reset();
    for (auto& m : modules) m.reset();
    artikel_.reset();
    categorie_.reset();
    balk_.reset();
    topbarKnoppen_.clear();
    lijst_.reset();
    errorTap_.disconnect();
    errorbericht_.reset();
    versieKnoppen_.clear();
    versieT_.reset();
    vschermWeg();
    sluitenKnoppen_.clear();
    sluiten_.reset();
    eindS_.reset();
    stoplader();
    for (const auto& c : root_->children()) stage().tweens().stopAll(*c);
    if (startlogo_) {
        stage().tweens().stopAll(*startlogo_);
        for (const auto& n : {startlogo_->find("lader.balk"), startlogo_->find("lader.lijn")}) {
            if (n) stage().tweens().stopAll(*n);
        }
    }
    for (const auto& n : {scrolllijst_, bovenbalk_, indi_}) {
        if (n) stage().tweens().stopAll(*n);
    }
    root_->removeAllChildren();
    scrolllijst_.reset();
    berichtvlak_.reset();
    itemnav_.reset();
    bovenbalk_.reset();
    indi_.reset();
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
    savenurl = settings_.get("savenurl");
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

// The list, the indicator and the top bar wait off-screen to the right until the front page is
// built; the splash lies above them.
void appbasis::placeDisplay() {
    scrolllijst_ = library_.make("scrolllijst");
    scrolllijst_->setName("scrolllijst");
    if (auto filler = scrolllijst_->child("opvulling")) filler->setHeight(schermhoog - kTopBarHeight);
    scrolllijst_->setPos(320, 66.66666666666);
    scrolllijst_->setMouseEnabled(false);
    scrolllijst_->setMouseChildren(false);
    indi_ = library_.make("indi");
    indi_->setPos(316, 66);
    indi_->setAlpha(0);
    indi_->setMouseEnabled(false);
    indi_->setMouseChildren(false);
    berichtvlak_ = library_.make("bericht");
    berichtvlak_->setPos(320, kTopBarHeight);
    if (auto v = berichtvlak_->child("vlak")) v->setHeight(schermhoog - kTopBarHeight - kNavBarHeight);
    itemnav_ = library_.make("itemnav");
    itemnav_->setPos(320, schermhoog - kNavBarHeight);
    bovenbalk_ = library_.make("bovenbalk");
    bovenbalk_->setName("bovenbalk_mc");
    bovenbalk_->setX(320);
    for (const auto& n : {scrolllijst_, indi_, berichtvlak_, itemnav_, bovenbalk_}) {
        root_->addChildAt(n, root_->numChildren() - 2);
    }
    connectTopBar();
    balk_ = makeMenu_(*this, bovenbalk_);

    feeds_ = std::make_unique<news::FeedLoader>(*this);
    statistieken_ = std::make_unique<edition::Statistics>(*this);
    lijst_ = std::make_unique<news::ScrollList>(*this, scrolllijst_, indi_);
    voorpagina_ = std::make_unique<news::voorpaginavlak>(*this, scrolllijst_->child("voorpagina_mc"));
    voorpagina_->onOpen = [this](int cat, int klik) { openArtikel(cat, klik); };
    lijst_->sliderPressed = [this] { return voorpagina_->slider().picsleep(); };
    lijst_->onRefresh = [this] { verversnu(); };
    lijst_->onMotionStart = [this] { voorpagina_->slider().listMoving(true); };
    lijst_->onMotionEnd = [this] { voorpagina_->slider().listMoving(false); };
    voorpagina_->onShown = [this] { toonArtikel(Scherm::artikelVoorpagina); };
    categorie_ = std::make_unique<news::CategoryWindow>(*this, scrolllijst_->child("catkeus_mc"),
                                                        scrolllijst_->child("categorie_mc"));
    editie_ = std::make_unique<edition::EditionReader>(*this);
    banners_ = std::make_unique<edition::Banners>(*this);
    aanbieding_ = std::make_unique<edition::FullScreenOffer>(*this);
    aanbieding_->beeldVoor = [this](int position) { return categorie_->opgeslagenAanbieding(position); };
    banners_->onAanbieding = [this](int tnr, int nr) { aanbieding_->BAklik(tnr, nr); };

    startlogo_->setPos(160, schermhoog / 2);
    startlogo_->setMouseEnabled(false);
    startlogo_->setMouseChildren(false);
}

void appbasis::zetGalerij(const news::itemlijst& list, bool slider) {
    Gsliderpics.clear();
    Gslidertitels.clear();
    for (const auto& it : list) {
        Gsliderpics.push_back(it.largepic);
        Gslidertitels.push_back(it.titel);
    }
    if (!slider) return;
    GVsliderpics = Gsliderpics;
    GVslidertitels = Gslidertitels;
}

void appbasis::logoUit() {
    if (gestart) return;
    gestart = true;
    voorpagina_->slider().startsliderF();
    if (startlogo_) startlogo_->removeFromParent();
    lijst_->arm();
}

platform::PixelRect appbasis::toPixels(double x, double y, double w, double h) const {
    return {x * verhouding, y * verhouding, w * verhouding, h * verhouding};
}

void appbasis::createWebViews() {
    articleView_ = device_.createWebView();
    articleView_->setRect(toPixels(0, 66.65, 320, schermhoog - 106.65));
    panelView_ = device_.createWebView();
    panelView_->setRect(toPixels(0, 40, 320, schermhoog - 40));
    artikel_ = std::make_unique<news::ArticleView>(*this, berichtvlak_, itemnav_);
}

void appbasis::clearEditionLists() {
    GHBad.clear();
    BHad.clear();
    BAad.clear();
    BCad.clear();
    apcatnamen.clear();
    apcatnummers.clear();
    BHrand.clear();
    BArand.clear();
    BHadY.clear();
    bannerNaBlok = {-1, -1, -1, -1};
    STEdatum = {};
    STEdag = {};
    STEstelling = {};
    categorieAcTotaal.reset();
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
    editie_->loadXmlFeedAD();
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
