#include "shell/appbasis.h"

#include "news/picture_cache.h"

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

appbasis::appbasis(platform::Device& device, stage::Library& library, platform::SettingsFile settings,
                   MenuFactory makeMenu)
    : device_(device),
      library_(library),
      settings_(std::move(settings)),
      pictures_(std::make_unique<news::PictureCache>(device.http(), device.stage().scheduler())),
      root_(stage::Node::make("appbasis")),
      makeMenu_(std::move(makeMenu)) {
    stage().top().addChild(root_);
    scaleCanvas();
}

appbasis::~appbasis() {
    device_.setKeyHandler({});
    device_.setActivation({});
    tearDown();
    root_->removeFromParent();
}

void appbasis::start() {
    run_ = std::make_unique<stage::Lifetime>();
    // Everything but what survives a restart starts from nothing.
    nav_ = {};
    inst_ = {};
    dezeStart_ = {};
    canvas_ = {};
    opgeslagen_ = {};
    tijden_ = {};
    assignEditionSettings();                                                             // 1
    scaleCanvas();                                                                       // 2
    gallery_ = std::make_unique<news::Gallery>(device_, library_, *this, *this, *this);  // 3
    gallery_->luister();
    readDeviceValues();                        // 4, 5
    startSplash();                             // 7
    templader_ = {library_.make("laadding")};  // 8
    lader_.laderboven = true;
    startlader();
    placeDisplay();    // 9, 10: the edition reader starts from the built-in edition
    createWebViews();  // 11, 15
    computeDates();    // 12
    loadXmlFeedAD();   // 13
    // 14
    device_.setKeyHandler([this](platform::SystemKey k) { return handleKeyDown(k); });
    device_.setActivation([this](bool active) { active ? activateListener() : deactivateListener(); });
    scrollList_->toonBijgewerkt(getTime());
    if (auto t = scrolllijst_->childAs<stage::TextField>("ververs_txt"))
        t->setText("Trek omlaag om te verversen...");
    tijden_.appOpen = stage().now();
    tijden_.appOpen2 = tijden_.appOpen;
}

void appbasis::TotaalVervers() {
    tearDown();
    start();
}

// Everything of the previous run goes, so that nothing of it is left in front after the restart.
void appbasis::tearDown() {
    lezer_.reset();
    banners_.reset();
    aanbieding_.reset();
    feeds_.reset();
    voorpagina_.reset();
    modules_.clear();
    panel_ = nullptr;
    artikel_.reset();
    categorie_.reset();
    gallery_.reset();
    menu_.reset();
    topbarKnoppen_.clear();
    scrollList_.reset();
    errorTap_.disconnect();
    errorbericht_.reset();
    versieKnoppen_.clear();
    versieT_.reset();
    vschermWeg();
    sluitenKnoppen_.clear();
    sluiten_.reset();
    eindS_.reset();
    stoplader();
    run_.reset();
    root_->removeAllChildren();
    scrolllijst_.reset();
    berichtvlak_.reset();
    itemnav_.reset();
    bovenbalk_.reset();
    indi_.reset();
    startlogo_.reset();
    templader_.clear();
    artikelWebView_.reset();
    panelWebView_.reset();
    lader_.gestart = false;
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
    if (auto filler = scrolllijst_->child("opvulling"))
        filler->setHeight(canvas_.schermhoog - state::kTopBarHeight);
    scrolllijst_->setPos(320, state::kRest);
    scrolllijst_->setMouseEnabled(false);
    scrolllijst_->setMouseChildren(false);
    indi_ = library_.make("indi");
    indi_->setPos(316, 66);
    indi_->setAlpha(0);
    indi_->setMouseEnabled(false);
    indi_->setMouseChildren(false);
    berichtvlak_ = library_.make("bericht");
    berichtvlak_->setPos(320, state::kTopBarHeight);
    if (auto v = berichtvlak_->child("vlak"))
        v->setHeight(canvas_.schermhoog - state::kTopBarHeight - state::kNavBarHeight);
    itemnav_ = library_.make("itemnav");
    itemnav_->setPos(320, canvas_.schermhoog - state::kNavBarHeight);
    bovenbalk_ = library_.make("bovenbalk");
    bovenbalk_->setName("bovenbalk_mc");
    bovenbalk_->setX(320);
    for (const auto& n : {scrolllijst_, indi_, berichtvlak_, itemnav_, bovenbalk_}) {
        root_->addChildAt(n, root_->numChildren() - 2);
    }
    connectTopBar();
    menu_ = makeMenu_({device_, library_, settings_, *this, *this, *this}, bovenbalk_);

    feeds_ = std::make_unique<news::FeedLoader>(device_.http(), *this);
    statistieken_ = std::make_unique<edition::Statistics>(device_.http(), inst_, opgeslagen_);
    scrollList_ = std::make_unique<news::ScrollList>(stage(), news::Finger(*root_, stage().touch()), canvas_,
                                                     *this, *this, scrolllijst_, indi_);
    voorpagina_ = std::make_unique<news::voorpaginavlak>(stage(), device_.codec(), library_, *pictures_,
                                                         news::Finger(*root_, stage().touch()), *this, *this,
                                                         *this, *this, scrolllijst_->child("voorpagina_mc"));
    categorie_ = std::make_unique<news::CategoryWindow>(device_, library_, *this, *this, *this, *pictures_,
                                                        scrolllijst_->child("catkeus_mc"),
                                                        scrolllijst_->child("categorie_mc"));
    lezer_ = std::make_unique<edition::EditionReader>(device_, *this, *this, editie_, indeling_, herstart_);
    banners_ = std::make_unique<news::Banners>(device_.codec(), library_, *pictures_, *this, *this);
    aanbieding_ =
        std::make_unique<edition::FullScreenOffer>(*this, library_, device_.codec(), *root_, canvas_, *this);

    startlogo_->setPos(160, canvas_.schermhoog / 2);
    startlogo_->setMouseEnabled(false);
    startlogo_->setMouseChildren(false);
}

std::optional<stage::Image> appbasis::opgeslagenAanbieding(int position) const {
    return categorie_->opgeslagenAanbieding(position);
}

void appbasis::vulLijst(std::size_t n, news::itemlijst items) {
    auto& list = lijsten_[n];
    list = std::move(items);
    if (n != news::kCategoryList && n != news::kSliderList) return;
    galerij_.Gsliderpics.clear();
    galerij_.Gslidertitels.clear();
    for (const auto& it : list) {
        galerij_.Gsliderpics.push_back(it.largepic);
        galerij_.Gslidertitels.push_back(it.titel);
    }
    if (n != news::kSliderList) return;
    galerij_.GVsliderpics = galerij_.Gsliderpics;
    galerij_.GVslidertitels = galerij_.Gslidertitels;
}

bool appbasis::sliderPressed() const {
    return voorpagina_ && voorpagina_->slider().picsleep();
}

void appbasis::listMoving(bool moving) {
    if (voorpagina_) voorpagina_->slider().listMoving(moving);
}

void appbasis::logoUit() {
    if (lader_.gestart) return;
    lader_.gestart = true;
    voorpagina_->slider().startsliderF();
    if (startlogo_) startlogo_->removeFromParent();
    scrollList_->arm();
}

platform::PixelRect appbasis::toPixels(double x, double y, double w, double h) const {
    return {x * canvas_.verhouding, y * canvas_.verhouding, w * canvas_.verhouding, h * canvas_.verhouding};
}

void appbasis::createWebViews() {
    artikelWebView_ = device_.createWebView();
    artikelWebView_->setRect(toPixels(0, state::kWebViewTop, 320, canvas_.schermhoog - state::kWebViewInset));
    panelWebView_ = device_.createWebView();
    panelWebView_->setRect(toPixels(0, 40, 320, canvas_.schermhoog - 40));
    artikel_ =
        std::make_unique<news::ArticleView>(stage(), *artikelWebView_, *this, *this, berichtvlak_, itemnav_);
}

void appbasis::computeDates() {
    dezeStart_.vandaag = device_.localNow();
    dezeStart_.maandag = maandagd(dezeStart_.vandaag);
    dezeStart_.huidigweek = weeknummerF(dezeStart_.vandaag);
    dezeStart_.huidigjaar = dezeStart_.vandaag.year;
    dezeStart_.proxyurl = herstart_.serverurl + "xml_proxy.php?url=";
    dezeStart_.advURL = herstart_.serverurl + "testXML/U" + std::to_string(inst_.uitgaveBI) + "W" +
                        std::to_string(dezeStart_.huidigweek) + "J" + std::to_string(dezeStart_.huidigjaar) +
                        ".xml";
}

void appbasis::loadXmlFeedAD() {
    lezer_->loadXmlFeedAD();
}

double appbasis::eersteRij() const {
    return voorpagina_->eersteRij();
}

void appbasis::schrijfKoppen() {
    voorpagina_->schrijfKoppen();
}

double appbasis::plaatsKop(int k, double y) {
    return voorpagina_->plaatsKop(k, y);
}

void appbasis::bouwVoorpagina() {
    voorpagina_->start();
}

void appbasis::laadBanners() {
    banners_->perBH(0);
}

void appbasis::vulslider() {
    feeds_->vulslider();
}

int appbasis::weeknummerF(const platform::LocalDateTime& date) {
    const platform::WeekOf w = platform::isoWeek(date);
    dezeStart_.dagnummer = w.dagnummer;
    return w.week;
}

platform::LocalDateTime appbasis::maandagd(const platform::LocalDateTime& date) {
    return platform::mondayOf(date);
}

std::string appbasis::getTime() const {
    return platform::timeOfDay(device_.localNow());
}

std::string appbasis::GUID() {
    return makeGuid(device_.epochMs(), device_.deviceDescription(), device_.random(),
                    [this](const std::string& s) { return device_.sha1Hex(s); });
}

}  // namespace shell
