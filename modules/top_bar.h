#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/menu.h"
#include "modules/tweet_feed.h"
#include "news/load_state.h"
#include "platform/http.h"
#include "platform/web_view.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "state/screen.h"

namespace modules {

// The top bar's own part: the menu above it with its entries and first-opening hint, and the
// tweet wall it shows itself.
class bovenbalk : public Menu {
  public:
    bovenbalk(const MenuContext& context, stage::Node::Ptr bar);
    ~bovenbalk() override;
    bovenbalk(const bovenbalk&) = delete;
    bovenbalk& operator=(const bovenbalk&) = delete;

    // The menu has opened (`eerder`: it was opened before in this run) or starts to close.
    void slideDown(std::function<void()> down) override;
    void slideUp(bool overArticle, std::function<void()> up) override;
    // The menu has opened (`eerder`: it was opened before in this run) or starts to close.
    void startFlip(bool eerder);
    void stopFlip();
    void voorbeeldF();

    // The statement of the day in module slot 2, the weather screen in slot 1.
    void stellingF();
    void weerF();

    // The tip wizard in module slot 3: opened from the menu, closed when it asks.
    void mailF();
    void tipterug();

    // The advertising form in module slot 4: opened from the menu, closed when it asks.
    void adverterennF();
    void adverterenstop();

    // The tweet wall.
    void schuifNu(const std::string& kind);
    void loadXmlFeedTWI();
    void processXMLTWI(const std::string& body, const std::string& contentType = {});
    void moveBack();
    void SchuifWeg() override;
    void toonStellingTitel(const std::string& titel) override;
    [[nodiscard]] bool wallOpen() const override { return widgetnu_; }
    static constexpr std::size_t AantalTweets = 50;

    [[nodiscard]] stage::Node::Ptr wall() const { return wall_; }
    [[nodiscard]] platform::WebView* wallView() const { return webView_.get(); }
    // The ring and the failure message of the tweet wall.
    [[nodiscard]] const news::LoadState& laadstaat() const { return laadstaat_; }

    // What the root is given to make the top bar's part.
    [[nodiscard]] static MenuFactory factory();

  private:
    void arm();
    void restPose();
    void drawWall(const std::vector<Tweet>& tweets, const std::string& offline = {});
    void cachePages(bool cache);
    [[nodiscard]] double menuHoogte() const;

    platform::Device& device_;
    stage::Library& library_;
    const platform::SettingsFile& settings_;
    state::NavigatieOps& nav_;
    state::LaderOps& lader_;
    ModuleHost& host_;
    stage::Node::Ptr bar_;
    // The screen to put back when the tip wizard or the advertising form closes.
    state::Scherm huidigscherm_ = state::Scherm::voorpagina;
    state::Scherm menuVorigScherm_ = state::Scherm::voorpagina;  // the screen under the menu
    bool widgetnu_ = false;
    bool widgetonderbroken_ = false;
    bool widgetactief_ = false;
    std::string widget_;
    std::string webviewBURL_;
    double graden_ = 0;
    stage::Node::Ptr wall_;
    std::unique_ptr<platform::WebView> webView_;
    std::optional<platform::RequestId> request_;
    std::vector<stage::ScopedConnection> entries_;
    stage::ScopedConnection wallBack_;
    news::LoadState laadstaat_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace modules
