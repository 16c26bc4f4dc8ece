#pragma once

#include <memory>
#include <vector>

#include "edition/edition_reader.h"
#include "edition/full_screen_offer.h"
#include "edition/statistics.h"
#include "modules/module_slots.h"
#include "news/article_view.h"
#include "news/banners.h"
#include "news/category_window.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "news/gallery.h"
#include "news/large_pictures.h"
#include "news/offline_note.h"
#include "news/scroll_list.h"
#include "shell/appbasis.h"
#include "stage/lifetime.h"

namespace shell {

// Takes what is left of a run off the display once all of it has gone.
struct DisplayClearer {
    explicit DisplayClearer(stage::Node& n) : root(n) {}
    DisplayClearer(const DisplayClearer&) = delete;
    DisplayClearer& operator=(const DisplayClearer&) = delete;
    ~DisplayClearer() { root.removeAllChildren(); }
    stage::Node& root;
};

// The list, the indicator, the article panel, its bar and the top bar: off-screen to the right
// until the front page is built, below the splash.
struct Display {
    Display(stage::Node& root, const stage::Library& library, const state::Canvas& canvas);
    stage::Node::Ptr scrolllijst;
    stage::Node::Ptr indi;
    stage::Node::Ptr berichtvlak;
    stage::Node::Ptr itemnav;
    stage::Node::Ptr bovenbalk;
};

// Everything of one run, from a start to its tear-down. The members are in build order, so a
// full restart takes them down in reverse by itself; areas built later get the earlier ones in
// their constructors, and the few that need a later peer are wired to it here, once all are built
// (the list and the feeds to the slider, the front page to the banners, the full-screen offer to
// the offers list's pictures). No peer reaches another through the root.
struct appbasis::Run {
    explicit Run(appbasis& app);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    DisplayClearer clearer;
    // The root's own tween completions of this run.
    stage::Lifetime leven;
    stage::Node::Ptr startlogo;
    Display display;
    // The loading indicator, shown by the root's `Loader` while this run lasts.
    stage::Node::Ptr laadding;
    std::vector<stage::ScopedConnection> topbarKnoppen;
    std::unique_ptr<Menu> menu;
    // What was last read, for reading without a connection; written when the run goes.
    edition::KeptReading bewaard;
    news::FeedLoader feeds;
    // After a complete front page: its large pictures into the HTTP cache, for reading offline.
    news::LargePictures grotePlaatjes;
    edition::Statistics statistieken;
    news::ScrollList scrollList;
    std::unique_ptr<platform::WebView> artikelWebView;
    std::unique_ptr<platform::WebView> panelWebView;
    news::ArticleView artikel;
    news::voorpaginavlak voorpagina;
    edition::FullScreenOffer aanbieding;
    news::Banners banners;
    news::CategoryWindow categorie;
    edition::EditionReader lezer;
    news::OfflineNote offline;
    news::Gallery gallery;
    // What opens during the run: modules, the cover, the messages and the exit dialog.
    modules::ModuleSlots modules;
    // The web panel in the panel's slot, as made by openPanel; that slot holds nothing else.
    WebPanel* panel = nullptr;
    stage::Node::Ptr vvscherm;
    stage::ScopedConnection errorTap;
    stage::Node::Ptr errorbericht;
    stage::Node::Ptr versieT;
    std::vector<stage::ScopedConnection> versieKnoppen;
    // An update notice that a connection message took the place of: shown when that message goes,
    // and the restart its tap asks for follows the notice's answer.
    bool updateWacht = false;
    bool herstartNaUpdate = false;
    stage::Node::Ptr melding;
    stage::ScopedConnection meldingKnop;
    std::function<void()> meldingWeg;
    stage::Node::Ptr eindS;
    stage::Node::Ptr sluiten;
    std::vector<stage::ScopedConnection> sluitenKnoppen;
};

}  // namespace shell
