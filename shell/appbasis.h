#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edition/applied_edition.h"
#include "edition/edition_file.h"
#include "edition/edition_reader.h"
#include "edition/full_screen_offer.h"
#include "modules/menu.h"
#include "modules/module.h"
#include "modules/module_host.h"
#include "news/article_view.h"
#include "news/banners.h"
#include "news/category_window.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "news/gallery.h"
#include "news/news_item.h"
#include "news/offline_note.h"
#include "news/scroll_list.h"
#include "platform/device.h"
#include "platform/settings_file.h"
#include "stage/easing.h"
#include "stage/library.h"
#include "stage/text_field.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"
#include "state/navigation_state.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace edition {
class Statistics;
}  // namespace edition
namespace news {
class ArticleView;
class Banners;
class CategoryWindow;
class Gallery;
class FeedLoader;
class PictureCache;
class ScrollList;
class voorpaginavlak;
}  // namespace news

namespace shell {

// The modules' interfaces live below the shell, beside the modules that implement them.
using modules::Menu;
using modules::MenuContext;
using modules::MenuFactory;
using modules::Module;
using modules::ModuleHost;
using modules::Slide;

struct WebPanel;

// The root of the app: every screen, every setting and the shared state, with the start-up
// sequence and the helpers that all areas use.
class appbasis final : public state::NavigatieOps,
                       public state::LaderOps,
                       public edition::EditionReaderHost,
                       public edition::FullScreenOfferHost,
                       public news::ArticleViewHost,
                       public news::GalleryHost,
                       public news::CategoryWindowHost,
                       public news::ScrollListHost,
                       public news::BannersHost,
                       public news::FeedLoaderHost,
                       public news::FrontPageHost,
                       public news::SliderHost,
                       public news::OfflineNoteHost,
                       public ModuleHost {
  public:
    appbasis(platform::Device& device, stage::Library& library, platform::SettingsFile settings,
             MenuFactory makeMenu);
    ~appbasis();
    appbasis(const appbasis&) = delete;
    appbasis& operator=(const appbasis&) = delete;

    // Runs the start-up sequence; called once when the root is first shown.
    void start();
    // Full restart: the start-up sequence again, keeping the fallback server state.
    void TotaalVervers() override;

    // Loading indicator and splash progress.
    void startlader() override;
    void stoplader() override;
    void startladerIn(const stage::Node& in, const stage::Rect& area) override;
    void vplader(int n) override;

    // Remembers the tipster's name and e-mail address; empty arguments change nothing.
    void tipgegevens(const std::string& naam, const std::string& email) override;

    // Date helpers on the device's local calendar.
    [[nodiscard]] std::string getTime() const override;

    // The root's state, each part with one writer: the edition settings (the root, at start), the
    // applied edition file and the front-page layout (the edition reader), what survives a restart
    // (the edition reader's fallback handling), this start's dates, the canvas and the stored values
    // (the root, at start), the usage report moments (the root and the offers).
    [[nodiscard]] const state::EditieInstellingen& inst() const override { return inst_; }
    [[nodiscard]] const edition::AppliedEdition& editie() const override { return editie_; }
    [[nodiscard]] const edition::VoorpaginaIndeling& indeling() const override { return indeling_; }
    [[nodiscard]] const state::SurvivesRestart& herstart() const override { return herstart_; }
    [[nodiscard]] const state::DezeStart& dezeStart() const override { return dezeStart_; }
    [[nodiscard]] const state::Canvas& canvas() const override { return canvas_; }
    [[nodiscard]] const state::Opgeslagen& opgeslagen() const override { return opgeslagen_; }
    [[nodiscard]] const state::StatistiekTijden& tijden() const { return tijden_; }

    // Item lists by list number: 0 the open category, 1..4 the front-page blocks, 5 the slider.
    [[nodiscard]] const std::array<news::itemlijst, 6>& lijsten() const override { return lijsten_; }
    [[nodiscard]] const news::Galerij& galerij() const override { return galerij_; }
    // Puts a list just filled in place; the category and slider lists also feed the gallery.
    void vulLijst(std::size_t n, news::itemlijst items) override;

    // The loading indicator (state/loader_ops.h).
    [[nodiscard]] const state::Lader& lader() const override { return lader_; }
    void plaatsLader(bool boven) override { lader_.laderboven = boven; }

    // Navigation (state/navigation_ops.h): what is in front and what is in progress.
    [[nodiscard]] const state::Navigatie& nav() const override { return nav_; }
    // Only the number (an area that shows its own panes, or a screen put back under a closer).
    void setScherm(state::Scherm s) override { nav_.scherm = s; }
    [[nodiscard]] bool beginTap() override;
    void endTap() override { nav_.Alklik = false; }
    void beginBericht() override { nav_.berichtbezig = true; }
    void endBericht() override { nav_.berichtbezig = false; }
    void setBerichtniveau(int niveau) override { nav_.berichtniveau = niveau; }
    void setGebaar(state::Gebaar g) override { nav_.interkeus = g; }
    void kiesCategorie(int index) override { nav_.huidigCat = index; }
    void vullenBegint() override;
    void vullenKlaar() override;
    void armCategorieKnop() override { nav_.catluister = true; }

    // The module of a slot (modules/module_slots.h); a slot keeps its last module until the next
    // opening replaces it.
    [[nodiscard]] Module* module(modules::ModuleSlot slot) const;
    // Puts `module` in `slot`, on top of everything at the right edge, makes `screen` the one in
    // front and slides it in; its `geopend` runs once it is in.
    Module& openModule(modules::ModuleSlot slot, std::unique_ptr<Module> module, state::Scherm screen,
                       Slide slide = {}) override;
    // Slides the module of `slot` out to the right and takes it off the display, then `daarna`.
    // The slot keeps it. Nothing happens when the slot is empty.
    void closeModule(modules::ModuleSlot slot, Slide slide = {}, std::function<void()> daarna = {}) override;

    // Opens item n of the slider list in the article view.
    void vanuitSlider(int n) override;
    // The slider beside the list: a press on its pictures, and the list moving. Passed on by the
    // root, as the front page that holds the slider is built after the list and takes it.
    [[nodiscard]] bool sliderPressed() const override;
    void listMoving(bool moving) override;

    // Display.
    [[nodiscard]] stage::Node& root() override { return *root_; }
    [[nodiscard]] stage::Node::Ptr startlogo() const override;
    [[nodiscard]] stage::Node::Ptr laadding() const;
    [[nodiscard]] platform::WebView& artikelWebView();
    [[nodiscard]] platform::WebView& panelWebView();

    [[nodiscard]] platform::Device& device() { return device_; }
    [[nodiscard]] stage::Stage& stage() { return device_.stage(); }
    [[nodiscard]] stage::Library& library() { return library_; }
    [[nodiscard]] const platform::SettingsFile& settings() const { return settings_; }

    // The edition reader's steps on the front page, the banners and the slider: edition/ lies below
    // news/ and cannot name them, so the root passes them on.
    [[nodiscard]] double eersteRij() const override;
    void schrijfKoppen() override;
    double plaatsKop(int k, double y) override;
    void bouwVoorpagina() override;
    void laadBanners() override;
    void vulslider() override;
    // Ends the splash once the front page is built.
    void logoUit() override;
    // Lifecycle: staleness checks, the foreground and the reload a pull asks for.
    // True when it restarted the app (the caller's own step is then void).
    bool checkververs(bool voorpaginaOok) override;
    void verversnu() override;
    // The server answers again after kept copies showed.
    void weerVerbonden() override;
    // Slides the statement of the day out and back to the front page.
    void terugvanstellingF() override;
    // Slides the weather screen out and back to the front page.
    void terugvanweerF() override;
    void vschermWeg() override;
    // The cover over a front page being rebuilt.
    [[nodiscard]] bool vsb() const;

    // The slide-up web panel: banner targets (screen 10) and share pages (screen 9).
    void adSMF(const std::string& url, int nr) override;
    void advertentieBI(int nr) override;
    // An advertisement's viewing time: it opens now / it closes now (the time is then `TimerAd`).
    void adOpent() override;
    void adSluit() override;
    void fb_btnF() override;
    void twitter_btnF() override;
    void mail_btnF() override;
    void meningMail2() override;

    // Navigation between the front page, the offers, the categories and the menu.
    void naarVPv();
    void naarAddF();
    void naarCat();
    void naarMenu();
    // Closing an article towards the front page or the category list, and leaving the window.
    void sluitNaarVoorpagina() override;
    void sluitNaarCategorie() override;
    // Ends the offers list's viewing time and reports it.
    // Opens item `index` of list `lijst` in the article view; 700 ms later `toonArtikel` slides it in
    // over the front page (screen 1) or the category list (screen 4).
    void openArtikel(int lijst, int index) override;
    void toonArtikel(state::Scherm nieuwScherm) override;

    // The exit dialog.
    [[nodiscard]] stage::Node::Ptr sluitenDialog() const;

    // The connection message (code 1); the next tap anywhere dismisses it and restarts the app.
    void errorBericht(int code) override;
    // The notice that a newer version is in the store.
    void updateF() override;
    // Passed on from the edition reader to the menu's tile, and from the full-screen offer to the
    // offers list: edition/ cannot name either.
    void toonStellingTitel(const std::string& titel) override;
    // The offers list's picture for a list position, for the full-screen offer.
    [[nodiscard]] std::optional<stage::Image> opgeslagenAanbieding(int position) const override;
    [[nodiscard]] stage::Node::Ptr versieT() const;
    [[nodiscard]] stage::Node::Ptr errorbericht() const;
    // A notice with an OK button, such as the address to write to when no mail program opens.
    void toonMelding(const std::string& tekst);
    [[nodiscard]] stage::Node::Ptr melding() const;
    // The back key on a message: it closes as its own button would. False when none is shown.
    bool sluitBericht();

    // The areas of this run.
    [[nodiscard]] news::Banners& banners() override;
    [[nodiscard]] edition::FullScreenOffer& aanbieding();
    [[nodiscard]] news::FeedLoader& feeds();
    // The pictures of the app's life, each address fetched once.
    [[nodiscard]] news::PictureCache& pictures() { return *pictures_; }
    [[nodiscard]] news::voorpaginavlak& voorpagina() override;
    [[nodiscard]] news::ScrollList& scrollList();
    [[nodiscard]] news::ArticleView& artikel();
    [[nodiscard]] news::CategoryWindow& categorie();
    // Turning the phone: the landscape views over the lists and articles.
    [[nodiscard]] news::Gallery& gallery();
    [[nodiscard]] stage::Node::Ptr itemnav() const;
    [[nodiscard]] stage::Node::Ptr scrolllijstNode() const override;
    [[nodiscard]] stage::Node::Ptr bovenbalkNode() const override;
    [[nodiscard]] Menu& menu();
    [[nodiscard]] stage::Node::Ptr indi() const;

  private:
    // Used only inside the shell: the system keys (true when the key was taken, its default
    // action cancelled), the module in front, the foreground, the exit dialog, the panels' ways
    // back, and the navigation's finishing steps.
    bool handleKeyDown(platform::SystemKey key);
    [[nodiscard]] Module* moduleInFront() const;
    void activateListener();
    void deactivateListener();
    void vschermF();
    void errorterug();
    void appsluiten();
    void sluitenneeF();
    void sluitenja();
    void appsluiten2();
    void adterugF();
    void delenSMF(const std::string& url);
    void delenterugF();
    void naarVP();
    void naarCat2();
    void menuSchuif(bool menuja);
    void tekstweg();
    void tekstwegC();
    void voorpaginaweg();
    void categorieweg();
    void verlaatCategorie();
    // Ends the offers list's viewing time and reports it.
    void regad();
    // Date helpers on the device's local calendar.
    int weeknummerF(const platform::LocalDateTime& date);
    [[nodiscard]] std::string GUID();

    void assignEditionSettings();
    void scaleCanvas();
    void readDeviceValues();
    void computeDates();
    void endRun();
    [[nodiscard]] std::optional<std::string> readStored(const std::string& key) const;
    void writeStored(const std::string& key, const std::string& value);
    [[nodiscard]] platform::PixelRect toPixels(double x, double y, double w, double h) const;

    // Everything of one run, in build order (shell/run.h).
    struct Run;

    platform::Device& device_;
    stage::Library& library_;
    platform::SettingsFile settings_;
    // Before everything that asks it for pictures, so that it goes after them.
    std::unique_ptr<news::PictureCache> pictures_;
    stage::Node::Ptr root_;
    stage::Delay sluitTimer_;
    // One message at a time: a new one takes the place of the one shown.
    void berichtenWeg();
    MenuFactory makeMenu_;
    [[nodiscard]] std::vector<stage::ScopedConnection> connectTopBar(stage::Node& bar);
    void openPanel(const std::string& url, state::Scherm nieuwScherm, void (appbasis::*terug)(),
                   bool tapLockOff);
    void closePanel(std::function<void()> daarna);
    void toonCategorieScherm(state::Scherm nieuwScherm, state::CatModus modus);
    void moduleWeg(modules::ModuleSlot slot);
    void naArtikel(const char* pane);
    void sluitArtikel(void (appbasis::*daarna)());

    [[nodiscard]] stage::Node* vlak(const char* name) const;
    // Makes `s` the screen in front and applies its row of the screen table (state/screen_table.h).
    void gaNaar(state::Scherm s);
    state::Navigatie nav_;
    // From a start to its tear-down; null between them.
    std::unique_ptr<Run> run_;
    state::Scherm sluitenvorig_ = state::Scherm::voorpagina;
    state::Scherm delenvorigscherm_ = state::Scherm::voorpagina;
    std::string delenURL_;
    std::array<news::itemlijst, 6> lijsten_;
    news::Galerij galerij_;
    state::Lader lader_;
    state::EditieInstellingen inst_;
    edition::AppliedEdition editie_;
    edition::VoorpaginaIndeling indeling_;
    state::SurvivesRestart herstart_;
    state::DezeStart dezeStart_;
    state::Canvas canvas_;
    state::Opgeslagen opgeslagen_;
    state::StatistiekTijden tijden_;
    // Ends the offers list's viewing time if it runs, and reports it.
    void eindeAanbiedingen();
};

}  // namespace shell
