#include "news/article_view.h"

#include "news/scroll_list.h"
#include "shell/appbasis.h"
#include "stage/text_field.h"
#include "stage/touch.h"

namespace news {

namespace {
constexpr double kSlide = 0.3;
constexpr int kLastIndex = 20;
}  // namespace

ArticleView::ArticleView(shell::appbasis& root, stage::Node::Ptr bericht, stage::Node::Ptr itemnav)
    : root_(root), bericht_(std::move(bericht)), itemnav_(std::move(itemnav)) {
    buttons_.push_back(stage::onPress(*itemnav_, "vorigItem_btn", [this] { naarItemF(false); }));
    buttons_.push_back(stage::onPress(*itemnav_, "volgendItem_btn", [this] { naarItemF(true); }));
    auto onRelease = [this](const char* name, std::function<void()> fn) {
        buttons_.push_back(stage::onRelease(*itemnav_, name, std::move(fn)));
    };
    onRelease("terug_btn", [this] { hmTerug(); });
    onRelease("fb_btn", [this] { root_.fb_btnF(); });
    onRelease("twitter_btn", [this] { root_.twitter_btnF(); });
    onRelease("mail_btn", [this] { root_.mail_btnF(); });
}

ArticleView::~ArticleView() {
    root_.artikelWebView().setLocationChanged({});
}

void ArticleView::setHerkomst(int lijst, int index) {
    if (auto t = bericht_->childAs<stage::TextField>("categorie_txt")) t->setText(std::to_string(lijst));
    if (auto t = bericht_->childAs<stage::TextField>("vulling_txt")) t->setText(std::to_string(index));
}

int ArticleView::lijstnummer() const {
    auto t = bericht_->childAs<stage::TextField>("categorie_txt");
    return t ? std::atoi(t->text().c_str()) : 0;
}

int ArticleView::index() const {
    auto t = bericht_->childAs<stage::TextField>("vulling_txt");
    return t ? std::atoi(t->text().c_str()) : 0;
}

void ArticleView::setRect(bool offscreen) {
    const double v = root_.canvas().verhouding;
    root_.artikelWebView().setRect(
        {offscreen ? kOffscreenX : 0, 66.65 * v, 320 * v, (root_.canvas().schermhoog - 106.65) * v});
}

void ArticleView::vulberichtF(const std::string& link, const std::string& titel, const std::string& pic,
                              const std::string& datum, const std::string& body, Mode mode) {
    if (root_.nav().berichtniveau == 0) root_.beginBericht();
    root_.setBerichtniveau(0);
    if (auto indi = root_.indi()) indi->setAlpha(0);
    delenUrl = link;
    delenTitel = titel;
    delenPic = pic;
    laatste_durl = link;
    laatste_titel = titel;
    laatste_pic = pic;
    laatste_datumtijd = datum;
    laaste_bericht = body;
    const std::string page = buildArticlePage({titel, datum, pic, body}, root_.inst().platformBI == "ios");
    berichtpic = !pic.empty();

    auto& view = root_.artikelWebView();
    // The page renders unseen first; it is shown when the panel has slid into place.
    setRect(true);
    view.attach();
    view.loadHtml(page);
    if (mode == kFirst) {
        render_ = stage::Delay(root_.stage().scheduler(), 500, [this] {
            root_.artikelWebView().detach();
            setRect(false);
        });
    } else {
        render_ = stage::Delay(root_.stage().scheduler(), 700, [this] {
            root_.artikelWebView().detach();
            setRect(false);
            const double to = sliderichting == "rechts" ? -320 : 320;
            root_.stage().tweens().to(bericht_, stage::Prop::X, to, kSlide, stage::Ease::QuadOut,
                                      leven_.guard([this] {
                                          root_.artikelWebView().attach();
                                          bericht_->setX(0);
                                          berichtKlaar();
                                      }));
        });
    }
    view.setLocationChanged([this](const std::string& loc) { getUpdate(loc); });
}

void ArticleView::schuifIn() {
    bericht_->setCacheAsBitmap(true);
    root_.stage().tweens().to(bericht_, stage::Prop::X, 0, kSlide, stage::Ease::QuadOut, leven_.guard([this] {
        root_.artikelWebView().attach();
        berichtKlaar();
    }));
}

void ArticleView::berichtKlaar() {
    root_.endBericht();
}

void ArticleView::emptyView() {
    auto& view = root_.artikelWebView();
    view.setLocationChanged({});
    view.loadHtml("");
    view.detach();
    render_.cancel();
}

void ArticleView::leegberichtF() {
    emptyView();
    root_.stage().tweens().to(bericht_, stage::Prop::X, 320, kSlide);
}

void ArticleView::leegberichtDF() {
    emptyView();
    root_.stage().tweens().stopAll(*bericht_);
    bericht_->setX(320);
}

void ArticleView::verbergberichtF() {
    root_.artikelWebView().detach();
}

void ArticleView::berichtTerugF() {
    root_.artikelWebView().attach();
}

void ArticleView::berichtTerug2F() {
    root_.artikelWebView().attach();
    if (auto bar = root_.bovenbalkNode()) {
        if (auto pijl = bar->child("pijl_mc")) root_.stage().tweens().to(pijl, stage::Prop::Rotation, 0, 0.5);
    }
}

void ArticleView::rebuildRemembered() {
    vulberichtF(laatste_durl, laatste_titel, laatste_pic, laatste_datumtijd, laaste_bericht, kRebuild);
}

void ArticleView::getUpdate(const std::string& location) {
    if (location.find("home.php") != std::string::npos) {
        sliderichting = "links";
        rebuildRemembered();
        return;
    }
    auto& view = root_.artikelWebView();
    if (view.canGoBack() && location != "about:blank" && location.find("text/html") == std::string::npos &&
        location.find("<head>") == std::string::npos) {
        root_.setBerichtniveau(1);
    }
}

void ArticleView::hmTerug() {
    if (root_.nav().berichtbezig) return;
    if (root_.nav().berichtniveau == 1) {
        sliderichting = "links";
        rebuildRemembered();
        return;
    }
    if (root_.nav().scherm == state::Scherm::artikelVoorpagina) root_.sluitNaarVoorpagina();
    if (root_.nav().scherm == state::Scherm::artikelCategorie) root_.sluitNaarCategorie();
}

void ArticleView::naarItemF(bool volgend) {
    if (root_.nav().berichtbezig) return;
    const int n = index();
    if (volgend) {
        sliderichting = "rechts";
        if (n == 0) return;
        naarItem2F(n - 1);
    } else {
        sliderichting = "links";
        if (n >= kLastIndex) return;
        naarItem2F(n + 1);
    }
}

void ArticleView::naarItem2F(int m) {
    const int lijst = lijstnummer();
    if (lijst < 0 || lijst >= static_cast<int>(root_.lijsten().size())) return;
    const auto& list = root_.lijsten()[static_cast<std::size_t>(lijst)];
    if (m < 0 || m >= static_cast<int>(list.size())) return;
    const auto& it = list[static_cast<std::size_t>(m)];
    setHerkomst(lijst, m);
    vulberichtF(it.linkurl, it.titel, it.largepic, it.pubdt, it.artikel, kRebuild);
}

}  // namespace news
