#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/web_view.h"
#include "shell/appbasis.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"

namespace modules {

// The statement of the day with the wall of tweets that carry its hashtag, refreshed every
// minute; readers tweet and reply through Twitter's own pages.
class SVDD : public shell::Module {
  public:
    explicit SVDD(shell::appbasis& root);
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

    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override;
    void terug(state::Scherm s) override;
    void geopend() override { startStelling(); }
    [[nodiscard]] platform::WebView& wallView() { return *webViewT_; }
    [[nodiscard]] platform::WebView& tweetView() { return *webView_; }
    [[nodiscard]] std::string feedUrl() const;

    std::string hashtag;
    int SWVactief = 0;
    bool nuladen = false;
    std::string twitterUrl;
    std::string hoestring;
    static constexpr std::size_t AantalTweets = 20;

  private:
    void stopOverhead();
    void startOverhead();
    void sluitLader();
    void hoeverder();
    void toonGeplaatst();
    [[nodiscard]] std::string intent() const;

    shell::appbasis& root_;
    stage::Node::Ptr node_;
    std::unique_ptr<platform::WebView> webViewT_;
    std::unique_ptr<platform::WebView> webView_;
    stage::Timer tweetververs_;
    std::vector<platform::RequestId> requests_;
    std::vector<stage::ScopedConnection> knoppen_;
    stage::ScopedConnection terug_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace modules
