#pragma once

#include <string>

#include "news/article_page.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"

namespace shell {
class appbasis;
}

namespace news {

// The article: the page the app writes into the one article web view, the panel behind it and
// the bar with back, previous and next.
class ArticleView {
  public:
    ArticleView(shell::appbasis& root, stage::Node::Ptr bericht, stage::Node::Ptr itemnav);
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

    // Which list and index the article came from.
    void setHerkomst(int lijstnummer, int index);
    [[nodiscard]] int lijstnummer() const;
    [[nodiscard]] int index() const;

    // Slides the panel in after a first opening; the web view shows when it is in place.
    void schuifIn();

    [[nodiscard]] stage::Node& bericht() { return *bericht_; }
    [[nodiscard]] stage::Node& itemnav() { return *itemnav_; }

    // The remembered article and the share fields.
    std::string laatste_durl, laatste_titel, laatste_pic, laatste_datumtijd, laaste_bericht;
    std::string delenUrl, delenTitel, delenPic;
    bool berichtpic = false;
    std::string sliderichting = "rechts";

    static constexpr double kOffscreenX = 4000;  // device pixels

  private:
    void setRect(bool offscreen);
    void emptyView();
    void rebuildRemembered();
    shell::appbasis& root_;
    stage::Node::Ptr bericht_;
    stage::Node::Ptr itemnav_;
    stage::Delay render_;
    std::vector<stage::ScopedConnection> buttons_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace news
