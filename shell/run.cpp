/*
 * Builds everything one run needs: first the splash, then the display parts beneath it, then the
 * menu, the feeds, the web views and the news and edition areas that use them. The initialisers
 * run in the order of the declarations in `Run`, and each gets references to members built before
 * it. The constructor's body makes the links that could not be made earlier and hands the loader
 * its indicator and the splash. The node getters at the end can be called with or without a run.
 */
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
    // The line's growth is a fixed tween, from 0 to 300 in 2 seconds, and does not measure
    // loading. Either part may be missing from the artwork.
    if (lijn) {
        lijn->setWidth(0);
        stage.tweens().to(lijn, stage::Prop::Width, 300, 2.0);
    }
    logo->setPos(160, canvas.schermhoog / 2);
    logo->setMouseEnabled(false);
    logo->setMouseChildren(false);
    return logo;
}

// The rectangle is in device pixels; the callers convert it from layout units with `toPixels`.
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
    // The layout is 320 wide, so x = 320 lies just past the right edge.
    scrolllijst->setPos(320, state::kRest);
    scrolllijst->setMouseEnabled(false);
    scrolllijst->setMouseChildren(false);
    // At x = 316 the indicator starts inside the screen's width, so it is alpha 0 that hides it,
    // not its position.
    indi->setPos(316, 66);
    indi->setAlpha(0);
    indi->setMouseEnabled(false);
    indi->setMouseChildren(false);
    berichtvlak->setPos(320, state::kTopBarHeight);
    // The panel starts below the top bar and gives up the height of both bars, so its lower edge
    // falls exactly at the y where `itemnav` is placed.
    if (auto v = berichtvlak->child("vlak"))
        v->setHeight(canvas.schermhoog - state::kTopBarHeight - state::kNavBarHeight);
    itemnav->setPos(320, canvas.schermhoog - state::kNavBarHeight);
    bovenbalk->setName("bovenbalk_mc");
    bovenbalk->setX(320);
    // Each node goes in just under the last child, so the order of this list is the drawing order.
    // With only the splash on the root, the list goes in at index 0 and the indicator at 1,
    // leaving the splash last and the top bar directly beneath it. The splash must therefore
    // already be on the root.
    for (const auto& n : {scrolllijst, indi, berichtvlak, itemnav, bovenbalk}) {
        root.addChildAt(n, root.numChildren() - 1);  // below the splash
    }
}

// `startlogo` has to come before `display`, which counts on the splash being the root's last
// child. Moving a member in run.h changes the order here too, whatever this list says, and could
// hand a constructor a reference to something not yet built.
appbasis::Run::Run(appbasis& app)
    : clearer(*app.root_),
      startlogo(makeSplash(*app.root_, app.device_.stage(), app.library_, app.canvas_)),
      display(*app.root_, app.library_, app.canvas_),
      laadding(app.library_.make("laadding")),
      topbarKnoppen(app.connectTopBar(*display.bovenbalk)),
      menu(app.makeMenu_({app.device_, app.library_, app.settings_, app, app.loader_, app},
                         display.bovenbalk)),
      bewaard(app.device_, app.device_.stage().scheduler()),
      feeds(app.device_.http(), app, bewaard),
      grotePlaatjes(app.device_.http()),
      statistieken(app.device_.http(), app.device_.kept(), app.inst_, app.opgeslagen_,
                   [&app] { return app.device_.epochMs(); }),
      scrollList(app.device_.stage(), news::Finger(*app.root_, app.device_.stage().touch()), app.canvas_, app,
                 app, display.scrolllijst, display.indi),
      artikelWebView(makeWebView(app.device_, app.toPixels(0, state::kWebViewTop, 320,
                                                           app.canvas_.schermhoog - state::kWebViewInset))),
      panelWebView(makeWebView(app.device_, app.toPixels(0, 40, 320, app.canvas_.schermhoog - 40))),
      artikel(app.device_.stage(), *artikelWebView, app, app, scrollList, display.berichtvlak,
              display.itemnav, display.indi, display.bovenbalk),
      voorpagina(app.device_.stage(), app.device_.codec(), app.library_, *app.pictures_,
                 news::Finger(*app.root_, app.device_.stage().touch()), app, app.loader_, app, app,
                 scrollList, feeds, artikel, display.scrolllijst->child("voorpagina_mc")),
      aanbieding(app, app.library_, app.device_.codec(), *app.root_, app.canvas_, app),
      banners(app.device_.codec(), app.library_, *app.pictures_, app, app, voorpagina, scrollList,
              aanbieding),
      categorie(app.device_, app.library_, app, app.loader_, app, *app.pictures_, feeds, banners, scrollList,
                statistieken, artikel, display.scrolllijst->child("catkeus_mc"),
                display.scrolllijst->child("categorie_mc")),
      lezer(app.device_, app.loader_, app, voorpagina, *menu, app.editie_, app.indeling_, app.herstart_,
            bewaard),
      offline(app.device_.stage().scheduler(), app.library_, app.device_.http(), bewaard, app, *app.root_,
              display.bovenbalk),
      gallery(app.device_, app.library_, app, app.loader_, app, scrollList, artikel) {
    app.loader_.beginRun(laadding, startlogo);
    // The list and the feeds are built before the front page because it takes both as arguments,
    // so its slider can reach them only now.
    scrollList.attachSlider(voorpagina.slider());
    feeds.attachSlider(voorpagina.slider());
    voorpagina.attachBanners(banners);
    aanbieding.attachPictures(categorie);
    // The callback keeps `this`; that holds because a run is never copied and the front page is
    // one of its own members.
    voorpagina.naCompleet([this, &app] { grotePlaatjes.fetchFront(app.lijsten()); });
    // Passed as a function, so the article learns whether there is a connection at the moment it
    // asks, not at the moment the run was built.
    artikel.plaatjeOffline(app.device_.http(), [this] { return bewaard.offlineSince().has_value(); });
}

// The display the front page shows once it is filled.
stage::Node::Ptr appbasis::startlogo() const {
    // Null when there is no run, so callers must test the result; the two getters below do the
    // same.
    return run_ ? run_->startlogo : nullptr;
}
stage::Node::Ptr appbasis::scrolllijstNode() const {
    return run_ ? run_->display.scrolllijst : nullptr;
}
stage::Node::Ptr appbasis::bovenbalkNode() const {
    return run_ ? run_->display.bovenbalk : nullptr;
}

}  // namespace shell
