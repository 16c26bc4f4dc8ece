#include "shell/run.h"

#include "news/picture_cache.h"
#include "state/layout.h"

namespace shell {

namespace {

// The splash with its progress bar, centred; its line grows at once.
stage::Node::Ptr makeSplash(stage::Node& root, stage::Stage& stage, const stage::Library& library,
                            const state::Canvas& canvas) {
    auto logo = library.make("startlogo");
    root.addChild(logo);
    auto balk = logo->find("lader.balk");
    auto lijn = logo->find("lader.lijn");
    if (balk) balk->setWidth(0);
    if (lijn) {
        lijn->setWidth(0);
        stage.tweens().to(lijn, stage::Prop::Width, 300, 2.0);
    }
    logo->setPos(160, canvas.schermhoog / 2);
    logo->setMouseEnabled(false);
    logo->setMouseChildren(false);
    return logo;
}

std::unique_ptr<platform::WebView> makeWebView(platform::Device& device, platform::PixelRect rect) {
    auto view = device.createWebView();
    view->setRect(rect);
    return view;
}

}  // namespace

Display::Display(stage::Node& root, const stage::Library& library, const state::Canvas& canvas)
    : scrolllijst(library.make("scrolllijst")),
      indi(library.make("indi")),
      berichtvlak(library.make("bericht")),
      itemnav(library.make("itemnav")),
      bovenbalk(library.make("bovenbalk")) {
    scrolllijst->setName("scrolllijst");
    if (auto filler = scrolllijst->child("opvulling"))
        filler->setHeight(canvas.schermhoog - state::kTopBarHeight);
    scrolllijst->setPos(320, state::kRest);
    scrolllijst->setMouseEnabled(false);
    scrolllijst->setMouseChildren(false);
    indi->setPos(316, 66);
    indi->setAlpha(0);
    indi->setMouseEnabled(false);
    indi->setMouseChildren(false);
    berichtvlak->setPos(320, state::kTopBarHeight);
    if (auto v = berichtvlak->child("vlak"))
        v->setHeight(canvas.schermhoog - state::kTopBarHeight - state::kNavBarHeight);
    itemnav->setPos(320, canvas.schermhoog - state::kNavBarHeight);
    bovenbalk->setName("bovenbalk_mc");
    bovenbalk->setX(320);
    for (const auto& n : {scrolllijst, indi, berichtvlak, itemnav, bovenbalk}) {
        root.addChildAt(n, root.numChildren() - 1);  // below the splash
    }
}

appbasis::Run::Run(appbasis& app)
    : clearer(*app.root_),
      startlogo(makeSplash(*app.root_, app.stage(), app.library_, app.canvas_)),
      display(*app.root_, app.library_, app.canvas_),
      topbarKnoppen(app.connectTopBar(*display.bovenbalk)),
      menu(app.makeMenu_({app.device_, app.library_, app.settings_, app, app, app}, display.bovenbalk)),
      bewaard(app.device_, app.stage().scheduler()),
      feeds(app.device_.http(), app, bewaard),
      grotePlaatjes(app.device_.http()),
      statistieken(app.device_.http(), app.inst_, app.opgeslagen_),
      scrollList(app.stage(), news::Finger(*app.root_, app.stage().touch()), app.canvas_, app, app,
                 display.scrolllijst, display.indi),
      voorpagina(app.stage(), app.device_.codec(), app.library_, *app.pictures_,
                 news::Finger(*app.root_, app.stage().touch()), app, app, app, app, scrollList, feeds,
                 display.scrolllijst->child("voorpagina_mc")),
      aanbieding(app, app.library_, app.device_.codec(), *app.root_, app.canvas_, app),
      banners(app.device_.codec(), app.library_, *app.pictures_, app, app, voorpagina, scrollList,
              aanbieding),
      categorie(app.device_, app.library_, app, app, app, *app.pictures_, feeds, banners, scrollList,
                statistieken, display.scrolllijst->child("catkeus_mc"),
                display.scrolllijst->child("categorie_mc")),
      lezer(app.device_, app, app, app.editie_, app.indeling_, app.herstart_, bewaard),
      offline(app.stage().scheduler(), app.library_, app.device_.http(), bewaard, app, *app.root_,
              display.bovenbalk),
      artikelWebView(makeWebView(app.device_, app.toPixels(0, state::kWebViewTop, 320,
                                                           app.canvas_.schermhoog - state::kWebViewInset))),
      panelWebView(makeWebView(app.device_, app.toPixels(0, 40, 320, app.canvas_.schermhoog - 40))),
      artikel(app.stage(), *artikelWebView, app, app, display.berichtvlak, display.itemnav, display.indi,
              display.bovenbalk),
      gallery(app.device_, app.library_, app, app, app, scrollList, artikel),
      spinner(app.library_.make("laadding")) {
    voorpagina.naCompleet([this, &app] { grotePlaatjes.fetchFront(app.lijsten()); });
    artikel.plaatjeOffline(app.device_.http(), [this] { return bewaard.offlineSince().has_value(); });
}

// What the root shows of its run.
Module* appbasis::module(modules::ModuleSlot slot) const {
    return run_ ? run_->modules[slot] : nullptr;
}
stage::Node::Ptr appbasis::startlogo() const {
    return run_ ? run_->startlogo : nullptr;
}
stage::Node::Ptr appbasis::laadding() const {
    return run_ ? run_->spinner : nullptr;
}
platform::WebView& appbasis::artikelWebView() {
    return *run_->artikelWebView;
}
platform::WebView& appbasis::panelWebView() {
    return *run_->panelWebView;
}
bool appbasis::vsb() const {
    return run_ && run_->vvscherm != nullptr;
}
stage::Node::Ptr appbasis::sluitenDialog() const {
    return run_ ? run_->sluiten : nullptr;
}
void appbasis::toonStellingTitel(const std::string& titel) {
    if (run_ && run_->menu) run_->menu->toonStellingTitel(titel);
}
stage::Node::Ptr appbasis::versieT() const {
    return run_ ? run_->versieT : nullptr;
}
stage::Node::Ptr appbasis::melding() const {
    return run_ ? run_->melding : nullptr;
}
stage::Node::Ptr appbasis::errorbericht() const {
    return run_ ? run_->errorbericht : nullptr;
}
news::Banners& appbasis::banners() {
    return run_->banners;
}
edition::FullScreenOffer& appbasis::aanbieding() {
    return run_->aanbieding;
}
news::FeedLoader& appbasis::feeds() {
    return run_->feeds;
}
news::voorpaginavlak& appbasis::voorpagina() {
    return run_->voorpagina;
}
news::ScrollList& appbasis::scrollList() {
    return run_->scrollList;
}
news::ArticleView& appbasis::artikel() {
    return run_->artikel;
}
news::CategoryWindow& appbasis::categorie() {
    return run_->categorie;
}
news::Gallery& appbasis::gallery() {
    return run_->gallery;
}
stage::Node::Ptr appbasis::itemnav() const {
    return run_ ? run_->display.itemnav : nullptr;
}
stage::Node::Ptr appbasis::scrolllijstNode() const {
    return run_ ? run_->display.scrolllijst : nullptr;
}
stage::Node::Ptr appbasis::bovenbalkNode() const {
    return run_ ? run_->display.bovenbalk : nullptr;
}
Menu& appbasis::menu() {
    return *run_->menu;
}
stage::Node::Ptr appbasis::indi() const {
    return run_ ? run_->display.indi : nullptr;
}

}  // namespace shell
