#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "news/article_page.h"
#include "news/news_item.h"
#include "platform/http.h"
#include "platform/web_view.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"
#include "stage/stage.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"

namespace news {

class ScrollList;

// What the article view asks of the app around it.
class ArticleViewHost {
  public:
    // The share buttons of the bar.
    virtual void fb_btnF() = 0;
    virtual void twitter_btnF() = 0;
    virtual void mail_btnF() = 0;
    // Back from an article to the screen it was opened on.
    virtual void sluitNaarVoorpagina() = 0;
    virtual void sluitNaarCategorie() = 0;

    [[nodiscard]] virtual const state::EditieInstellingen& inst() const = 0;
    [[nodiscard]] virtual const state::Canvas& canvas() const = 0;
    [[nodiscard]] virtual const std::array<itemlijst, 6>& lijsten() const = 0;

  protected:
    ~ArticleViewHost() = default;
};

// The article: the page the app writes into the one article web view, the panel behind it and
// the bar with back, previous and next.
class ArticleView {
  public:
    // `view`: the article web view, which outlives this. `list`: the list the article comes over.
    ArticleView(stage::Stage& stage, platform::WebView& view, state::NavigatieOps& nav, ArticleViewHost& host,
                ScrollList& list, stage::Node::Ptr bericht, stage::Node::Ptr itemnav, stage::Node::Ptr indi,
                stage::Node::Ptr bovenbalk);
    ~ArticleView();
    ArticleView(const ArticleView&) = delete;
    ArticleView& operator=(const ArticleView&) = delete;

    enum Mode { kFirst = 0, kRebuild = 1 };
    void vulberichtF(const std::string& link, const std::string& titel, const std::string& pic,
                     const std::string& datum, const std::string& body, Mode mode);
    void berichtKlaar();
    void leegberichtF();
    void leegberichtDF();
    void verbergberichtF();
    void berichtTerugF();
    void berichtTerug2F();
    void hmTerug();
    void naarItemF(bool volgend);
    void naarItem2F(int m);
    void getUpdate(const std::string& location);

    // Without a connection the page's picture comes from the device's HTTP cache, written into
    // the page itself, as the web view cannot reach the server. `offline` tells whether kept
    // copies show now.
    void plaatjeOffline(platform::Http& http, std::function<bool()> offline);

    // Which list and index the article came from.
    void setHerkomst(int lijstnummer, int index);
    [[nodiscard]] int lijstnummer() const;
    [[nodiscard]] int index() const;

    // Item `index` of list `lijst` goes into the view at once, its page rendering unseen; `show`
    // then slides it in. Nothing happens for an index outside the list.
    void open(int lijst, int index);
    // The article comes in front over the front page (screen 1) or a category list (screen 4):
    // the list keeps its place, the bar slides in and the panel behind it; once the bar is in,
    // the panes under it hide.
    void show(state::Scherm over);
    // The article empties and its bar slides out to the right; then the list stands where it was
    // over `pane`, working again, and `closed` runs.
    void close(const char* pane, std::function<void()> closed);
    // The bar off to the right at once (a screen that is no article took the front).
    void hideBar();
    // Slides the panel in after a first opening; the web view shows when it is in place.
    void schuifIn();

    [[nodiscard]] stage::Node& bericht() { return *bericht_; }
    [[nodiscard]] stage::Node& itemnav() { return *itemnav_; }

    // The article last written into the view, written again when a link in it leads back.
    struct Laatste {
        std::string durl, titel, pic, datumtijd, bericht;
    };
    [[nodiscard]] const Laatste& laatste() const { return laatste_; }
    // Whether the article has a large picture (turning the phone enlarges it).
    [[nodiscard]] bool berichtpic() const { return berichtpic_; }

    // The article's link to share, its "&" written as "%26"; for mail also its "?" as "%3F". Both
    // stay so written for later shares of the same article.
    [[nodiscard]] const std::string& deelLink();
    [[nodiscard]] const std::string& mailLink();
    [[nodiscard]] const std::string& delenTitel() const { return delenTitel_; }

    static constexpr double kOffscreenX = 4000;  // device pixels

  private:
    void setRect(bool offscreen);
    void emptyView();
    void rebuildRemembered();
    void keptPicture();
    stage::Stage& stage_;
    platform::WebView& view_;
    state::NavigatieOps& navigatie_;
    ArticleViewHost& host_;
    ScrollList& list_;
    stage::Node::Ptr bericht_;
    stage::Node::Ptr itemnav_;
    // The list's scroll indicator and the top bar, whose arrow turns back.
    stage::Node::Ptr indi_;
    stage::Node::Ptr bovenbalk_;
    Laatste laatste_;
    std::string delenUrl_, delenTitel_;
    bool berichtpic_ = false;
    std::string sliderichting_ = "rechts";
    stage::Delay render_;
    std::vector<stage::ScopedConnection> buttons_;
    platform::Http* http_ = nullptr;
    std::function<bool()> offline_;
    std::optional<platform::RequestId> plaatje_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace news
