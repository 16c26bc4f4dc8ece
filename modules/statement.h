#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/module.h"
#include "modules/module_host.h"
#include "modules/tweet_feed.h"
#include "news/load_state.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/settings_file.h"
#include "platform/web_view.h"
#include "stage/library.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"

namespace modules {

// The statement of the day with the wall of tweets that carry its hashtag, refreshed every
// minute; readers tweet and reply through Twitter's own pages.
class SVDD final : public Module {
  public:
    SVDD(platform::Device& device, stage::Library& library, const platform::SettingsFile& settings,
         state::NavigatieOps& nav, state::LaderOps& lader, ModuleHost& host);
    ~SVDD() override;

    void startStelling();
    void stopStelling();
    void loadXmlFeedTWI();
    void processXMLTWI(const std::string& body, const std::string& contentType = {});
    void tweetF();
    void moveBack();
    void sluitSWFbox();
    void hoeF();
    void hoeterug();
    void nuterugF();
    void doorgaanTF();
    void getUpdate(const std::string& location);
    void getUpdateT(const std::string& location);
    void backToWall();

    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override;
    void terug(state::Scherm s) override;
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }
    void geopend() override { startStelling(); }
    [[nodiscard]] platform::WebView& wallView() { return *webViewT_; }
    [[nodiscard]] platform::WebView& tweetView() { return *webView_; }
    [[nodiscard]] std::string feedUrl() const;
    // The ring and the failure message where the wall shows, until its first page is in.
    [[nodiscard]] const news::LoadState& laadstaat() const { return laadstaat_; }

    // 1 while the tweet box is open over the wall.
    [[nodiscard]] int SWVactief() const { return SWVactief_; }
    static constexpr std::size_t AantalTweets = 20;

  private:
    void stopOverhead();
    void startOverhead();
    void sluitLader();
    void hoeverder();
    void toonGeplaatst();
    void toonWall();
    void drawWall(std::vector<Tweet> tweets, const std::string& offline = {});
    [[nodiscard]] std::string intent() const;

    platform::Device& device_;
    const platform::SettingsFile& settings_;
    state::NavigatieOps& nav_;
    state::LaderOps& lader_;
    ModuleHost& host_;
    std::string hashtag_;
    int SWVactief_ = 0;
    std::string twitterUrl_;
    std::string hoestring_;
    stage::Node::Ptr node_;
    std::unique_ptr<platform::WebView> webViewT_;
    std::unique_ptr<platform::WebView> webView_;
    stage::Timer tweetververs_;
    stage::ScopedConnection tweetTick_;
    std::vector<platform::RequestId> requests_;
    std::vector<stage::ScopedConnection> knoppen_;
    stage::ScopedConnection terug_;
    // The wall view shows the wall (not the how-to page, not yet nothing).
    bool wallShown_ = false;
    // The wall view left the wall for a reply form (a "Reageer" link): back and "Doorgaan" bring the
    // wall back, reloaded so that a placed reply is on it.
    bool wallLeft_ = false;
    news::LoadState laadstaat_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace modules
