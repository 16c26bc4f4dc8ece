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
#include "shell/loader.h"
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

// The root of the app: it composes each run's areas (appbasis::Run, shell/run.h), keeps the shared
// state and the rules that span areas (the screen table, the back key, the top bar's buttons).
// It implements the small hosts the areas declare; those overrides are private, so an area
// reaches the root only through its own host, and nothing else calls them on the root.
class appbasis final : public state::NavigatieOps,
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

    // The root's state, each part with one writer: the edition settings (the root, at start), the
    // applied edition file and the front-page layout (the edition reader), what survives a restart
    // (the edition reader's fallback handling), this start's dates, the canvas and the stored values
    // (the root, at start), the usage report moments (the root and the offers), the item lists
    // (filled by the areas through their hosts), what is in front (the navigation's operations).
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
    [[nodiscard]] const state::Navigatie& nav() const override { return nav_; }
    // The loading indicator and the splash's progress; the areas get it as `state::LaderOps`.
    [[nodiscard]] Loader& loader() { return loader_; }
    [[nodiscard]] const state::Lader& lader() const { return loader_.lader(); }

    // The top bar's buttons: the front page, the offers, the categories and the menu.
    void naarVPv();
    void naarAddF();
    void naarCat();
    void naarMenu();
    // Staleness: true when it restarted the app (the caller's own step is then void).
    bool checkververs(bool voorpaginaOok) override;

    // Everything of one run, in build order (shell/run.h).
    struct Run;
    // Everything of this run: the display, the areas, the menu, the module slots, the dialogs and
    // messages (shell/run.h). Only while a run is on (from `start` on).
    [[nodiscard]] Run& run() { return *run_; }
    [[nodiscard]] const Run& run() const { return *run_; }
    [[nodiscard]] stage::Node& root() override { return *root_; }
    [[nodiscard]] platform::Device& device() { return device_; }

  private:
    // The hosts' operations (see the interfaces for what each does).
    void tipgegevens(const std::string& naam, const std::string& email) override;
    [[nodiscard]] std::string getTime() const override;
    void vulLijst(std::size_t n, news::itemlijst items) override;
    void setScherm(state::Scherm s) override { nav_.scherm = s; }
    [[nodiscard]] bool beginTap() override;
    void endTap() override { nav_.Alklik = false; }
    void setBerichtbezig(bool bezig) override { nav_.berichtbezig = bezig; }
    void setBerichtniveau(int niveau) override { nav_.berichtniveau = niveau; }
    void setGebaar(state::Gebaar g) override { nav_.interkeus = g; }
    void kiesCategorie(int index) override { nav_.huidigCat = index; }
    void vullenBegint() override;
    void vullenKlaar() override;
    void setCatluister(bool luister) override { nav_.catluister = luister; }
    Module& openModule(modules::ModuleSlot slot, std::unique_ptr<Module> module, state::Scherm screen,
                       Slide slide = {}) override;
    void closeModule(modules::ModuleSlot slot, state::Scherm naar, Slide slide = {},
                     std::function<void()> daarna = {}) override;
    [[nodiscard]] stage::Node::Ptr startlogo() const override;
    [[nodiscard]] stage::Node::Ptr scrolllijstNode() const override;
    [[nodiscard]] stage::Node::Ptr bovenbalkNode() const override;
    void logoUit() override;
    void verversnu() override;
    // The server answers again after kept copies showed.
    void weerVerbonden(const platform::HttpResponse& editie) override;
    void bewaardGetoond(const platform::KeptCopy& copy) override;
    void vschermWeg() override;
    void adSMF(const std::string& url, int nr) override;
    void advertentieBI(int nr) override;
    void adOpent() override;
    void adSluit() override;
    void fb_btnF() override;
    void twitter_btnF() override;
    void mail_btnF() override;
    void meningMail2() override;
    void sluitNaarVoorpagina() override;
    void sluitNaarCategorie() override;
    void errorBericht(int code) override;
    void updateF() override;

    [[nodiscard]] stage::Stage& stage() { return device_.stage(); }

    // A notice with an OK button, such as the address to write to when no mail program opens;
    // `weg` runs when it goes, by its button, the back key or a message in its place.
    void toonMelding(const std::string& tekst, std::function<void()> weg = {});
    // The back key on a message: it closes as its own button would. False when none is shown.
    bool sluitBericht();

    // Used only inside the shell: the system keys (true when the key was taken, its default
    // action cancelled), the module in front, the foreground, the exit dialog, the panels' ways
    // back, and the navigation's finishing steps.
    bool handleKeyDown(platform::SystemKey key);
    [[nodiscard]] Module* moduleInFront() const;
    void activateListener();
    void deactivateListener();
    void vschermF();
    void errorterug();
    void updateWeg();  // the update notice answered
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

    // Makes `s` the screen in front and applies its row of the screen table (state/screen_table.h).
    void gaNaar(state::Scherm s);
    state::Navigatie nav_;
    // Before the run, whose areas show it.
    Loader loader_;
    // From a start to its tear-down; null between them.
    std::unique_ptr<Run> run_;
    state::Scherm sluitenvorig_ = state::Scherm::voorpagina;
    state::Scherm delenvorigscherm_ = state::Scherm::voorpagina;
    std::string delenURL_;
    std::array<news::itemlijst, 6> lijsten_;
    news::Galerij galerij_;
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
