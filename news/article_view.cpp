/*
 * Shows an article as an HTML page in a native web view, with a stage panel that does the sliding,
 * since the view itself is attached when the panel is in place. Opening, stepping to a neighbour
 * and returning from a followed link all go through vulberichtF, which remembers the article and
 * lets its page render off screen first. While berichtbezig is set, back, previous and next are
 * ignored; berichtKlaar clears it. berichtniveau is 0 for the article itself and 1 once a link in
 * it was followed, which decides what back does.
 */
#include "news/article_view.h"

#include "news/scroll_list.h"
#include "text/base64.h"

#include "stage/text_field.h"
#include "stage/touch.h"
#include "state/helpers.h"
#include "state/layout.h"

namespace news {

namespace {
// One duration for the panel and the bar, so that they move in step.
constexpr double kSlide = 0.3;
// Highest index that naarItemF steps to; shorter lists are stopped by the check in naarItem2F.
constexpr int kLastIndex = 20;
}  // namespace

ArticleView::ArticleView(stage::Stage& stage, platform::WebView& view, state::NavigatieOps& nav,
                         ArticleViewHost& host, ScrollList& list, stage::Node::Ptr bericht,
                         stage::Node::Ptr itemnav, stage::Node::Ptr indi, stage::Node::Ptr bovenbalk)
    : stage_(stage),
      view_(view),
      navigatie_(nav),
      host_(host),
      list_(list),
      bericht_(std::move(bericht)),
      itemnav_(std::move(itemnav)),
      indi_(std::move(indi)),
      bovenbalk_(std::move(bovenbalk)) {
    buttons_.push_back(stage::onPress(*itemnav_, "vorigItem_btn", [this] { naarItemF(false); }));
    buttons_.push_back(stage::onPress(*itemnav_, "volgendItem_btn", [this] { naarItemF(true); }));
    auto onRelease = [this](const char* name, std::function<void()> fn) {
        buttons_.push_back(stage::onRelease(*itemnav_, name, std::move(fn)));
    };
    onRelease("terug_btn", [this] { hmTerug(); });
    onRelease("fb_btn", [this] { host_.fb_btnF(); });
    onRelease("twitter_btn", [this] { host_.twitter_btnF(); });
    onRelease("mail_btn", [this] { host_.mail_btnF(); });
}

ArticleView::~ArticleView() {
    // plaatje_ is set only after keptPicture has found http_ set, so the pointer is valid here.
    if (plaatje_) http_->cancel(*plaatje_);
    // The view outlives this object, and its callback holds a bare this.
    view_.setLocationChanged({});
}

// The panel's two text fields are where these numbers live; lijstnummer and index read them back
// from there, and a missing field reads as 0.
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

// Off screen the view keeps its full size, so the page is laid out at its final width. With
// verhouding 2 it is 640 wide in both places; just x changes, to 4000, which is not scaled.
void ArticleView::setRect(bool offscreen) {
    const double v = host_.canvas().verhouding;
    view_.setRect({offscreen ? kOffscreenX : 0, state::kWebViewTop * v, 320 * v,
                   (host_.canvas().schermhoog - state::kWebViewInset) * v});
}

// Until this is called http_ is null and keptPicture does nothing. `http` must outlive this
// object, as the destructor may still cancel through it.
void ArticleView::plaatjeOffline(platform::Http& http, std::function<bool()> offline) {
    http_ = &http;
    offline_ = std::move(offline);
}

// Offline, the page is written again with its picture inside once the cache gives it.
void ArticleView::keptPicture() {
    // A picture still under way belongs to the page before this one.
    if (plaatje_) http_->cancel(*plaatje_);
    plaatje_.reset();
    if (!http_ || !offline_ || !offline_() || laatste_.pic.empty() || laatste_.pic.starts_with("data:"))
        return;
    // A copy, as laatste_ may hold another article by the time the reply comes; the comparison of
    // the pictures' addresses then drops that reply.
    const Laatste wanted = laatste_;
    plaatje_ = http_->get(wanted.pic, leven_.guard([this, wanted](const platform::HttpResponse& r) {
        plaatje_.reset();
        if (!r.ok || !r.contentType.starts_with("image/") || laatste_.pic != wanted.pic) return;
        // Parameters after the type are cut off: "image/png; x=1" gives "image/png". Without a ";"
        // find returns npos and substr takes the whole type.
        const std::string inside =
            "data:" + r.contentType.substr(0, r.contentType.find(';')) + ";base64," + text::base64(r.body);
        // laatste_ keeps the picture's address, not the embedded data, so a later rebuild starts
        // from the address again.
        view_.loadHtml(buildArticlePage({wanted.titel, wanted.datumtijd, inside, wanted.bericht},
                                        host_.inst().platformBI == "ios"));
    }));
}

void ArticleView::vulberichtF(const std::string& link, const std::string& titel, const std::string& pic,
                              const std::string& datum, const std::string& body, Mode mode) {
    // Must come before the level is reset on the next line: a return from a followed page, at
    // level 1, does not mark the article busy.
    if (navigatie_.nav().berichtniveau == 0) navigatie_.setBerichtbezig(true);
    navigatie_.setBerichtniveau(0);
    if (indi_) indi_->setAlpha(0);
    // Starts again from the plain link, since deelLink and mailLink rewrite delenUrl_ in place;
    // laatste_ keeps the unchanged one for a rebuild.
    delenUrl_ = link;
    delenTitel_ = titel;
    // When rebuildRemembered calls, the parameters refer to the fields of laatste_ itself. The
    // braces copy them all before the assignment, so they still hold the same text below.
    laatste_ = {link, titel, pic, datum, body};
    const std::string page = buildArticlePage({titel, datum, pic, body}, host_.inst().platformBI == "ios");
    berichtpic_ = !pic.empty();

    // The page renders unseen first; it is shown when the panel has slid into place.
    setRect(true);
    view_.attach();
    // Loaded before the picture is asked for, so the text does not wait for it; keptPicture may
    // load the page a second time.
    view_.loadHtml(page);
    keptPicture();
    if (mode == kFirst) {
        render_ = stage::Delay(stage_.scheduler(), 500, [this] {
            view_.detach();
            setRect(false);
        });
    } else {
        render_ = stage::Delay(stage_.scheduler(), 700, [this] {
            // Detached before it gets its real place, or it would cover the panel during the
            // slide.
            view_.detach();
            setRect(false);
            // Next ("rechts") moves the panel out to the left, previous and a return from a link
            // to the right.
            const double to = sliderichting_ == "rechts" ? -320 : 320;
            stage_.tweens().to(bericht_, stage::Prop::X, to, kSlide, stage::Ease::QuadOut,
                               leven_.guard([this] {
                                   // The view comes first, so that it covers the panel's jump back
                                   // to 0.
                                   view_.attach();
                                   bericht_->setX(0);
                                   berichtKlaar();
                               }));
        });
    }
    // Set anew for each page, because emptyView takes the callback away.
    view_.setLocationChanged([this](const std::string& loc) { getUpdate(loc); });
}

// `lijst` must be 0 to 5, the lists the host holds. An index outside the list returns before the
// panel or the view is touched.
void ArticleView::open(int lijst, int index) {
    const auto& list = host_.lijsten()[static_cast<std::size_t>(lijst)];
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const auto& it = list[static_cast<std::size_t>(index)];
    setHerkomst(lijst, index);
    vulberichtF(std::string(it.linkurl()), std::string(it.titel()), std::string(it.largepic()),
                std::string(it.pubdt()), std::string(it.artikel()), kFirst);
}

// The position is kept first, before underArticle changes the list. The tap ends when the bar is
// in, not when the slide starts.
void ArticleView::show(state::Scherm over) {
    list_.keepPosition();
    if (indi_) indi_->setAlpha(0);
    stage_.tweens().to(itemnav_, stage::Prop::X, 0, kSlide, stage::Ease::QuadOut, leven_.guard([this, over] {
        list_.underArticle(over != state::Scherm::artikelCategorie);
        navigatie_.endTap();
    }));
    schuifIn();
    navigatie_.setScherm(over);
}

// `pane` is held as a bare pointer until the slide ends, so it must live that long, as a string
// literal does. The list is stopped and disarmed first and resumes when the bar is out.
void ArticleView::close(const char* pane, std::function<void()> closed) {
    leegberichtF();
    list_.stopGlide();
    list_.disarm();
    list_.returnToKept();
    stage_.tweens().to(itemnav_, stage::Prop::X, 320, kSlide, stage::Ease::QuadOut,
                       leven_.guard([this, pane, closed = std::move(closed)] {
                           list_.paneToTop(pane);
                           list_.returnToKept();
                           list_.resume();
                           bericht_->setCacheAsBitmap(false);
                           if (closed) closed();
                       }));
}

void ArticleView::hideBar() {
    itemnav_->setX(320);
}

void ArticleView::schuifIn() {
    // Drawn once as a bitmap, so the slide moves a finished image; close turns this off again.
    bericht_->setCacheAsBitmap(true);
    stage_.tweens().to(bericht_, stage::Prop::X, 0, kSlide, stage::Ease::QuadOut, leven_.guard([this] {
        view_.attach();
        berichtKlaar();
    }));
}

void ArticleView::berichtKlaar() {
    navigatie_.setBerichtbezig(false);
}

void ArticleView::emptyView() {
    // The callback goes first, so that loading the empty page does not reach getUpdate.
    view_.setLocationChanged({});
    view_.loadHtml("");
    view_.detach();
    // A delay still pending would otherwise start the slide of an article that is already closed,
    // and that slide attaches the view when it ends.
    render_.cancel();
}

void ArticleView::leegberichtF() {
    emptyView();
    stage_.tweens().to(bericht_, stage::Prop::X, 320, kSlide);
}

void ArticleView::leegberichtDF() {
    emptyView();
    // A slide still running would move the panel away from 320 again.
    stage_.tweens().stopAll(*bericht_);
    bericht_->setX(320);
}

// Hides the view but leaves its page loaded, so berichtTerugF can show it again without a rebuild.
void ArticleView::verbergberichtF() {
    view_.detach();
}

void ArticleView::berichtTerugF() {
    view_.attach();
}

void ArticleView::berichtTerug2F() {
    view_.attach();
    if (bovenbalk_) {
        if (auto pijl = bovenbalk_->child("pijl_mc")) stage_.tweens().to(pijl, stage::Prop::Rotation, 0, 0.5);
    }
}

// Calling it twice changes nothing more, as no "&" is left. The result refers to delenUrl_, so a
// later mailLink or a new article changes what the caller sees.
const std::string& ArticleView::deelLink() {
    delenUrl_ = state::replaceAll(delenUrl_, "&", "%26");
    return delenUrl_;
}

const std::string& ArticleView::mailLink() {
    // Builds on deelLink: "p?a=1&b=2" becomes first "p?a=1%26b=2" and then "p%3Fa=1%26b=2".
    delenUrl_ = state::replaceAll(deelLink(), "?", "%3F");
    return delenUrl_;
}

void ArticleView::rebuildRemembered() {
    vulberichtF(laatste_.durl, laatste_.titel, laatste_.pic, laatste_.datumtijd, laatste_.bericht, kRebuild);
}

// A link to home.php means back to the article, which is written again. Another location counts as
// a followed link if the view can go back and the location is neither about:blank nor page text
// itself; level 1 then makes hmTerug rebuild the article instead of closing it.
void ArticleView::getUpdate(const std::string& location) {
    if (location.find("home.php") != std::string::npos) {
        sliderichting_ = "links";
        rebuildRemembered();
        return;
    }
    if (view_.canGoBack() && location != "about:blank" && location.find("text/html") == std::string::npos &&
        location.find("<head>") == std::string::npos) {
        navigatie_.setBerichtniveau(1);
    }
}

void ArticleView::hmTerug() {
    if (navigatie_.nav().berichtbezig) return;
    if (navigatie_.nav().berichtniveau == 1) {
        sliderichting_ = "links";
        rebuildRemembered();
        return;
    }
    // At level 0 the screen the article lies over decides where back leads; on other screens
    // nothing happens.
    if (navigatie_.nav().scherm == state::Scherm::artikelVoorpagina) host_.sluitNaarVoorpagina();
    if (navigatie_.nav().scherm == state::Scherm::artikelCategorie) host_.sluitNaarCategorie();
}

// Next goes to a lower index and previous to a higher one: from item 5, next shows 4 and previous
// 6. Item 0 has no next.
void ArticleView::naarItemF(bool volgend) {
    if (navigatie_.nav().berichtbezig) return;
    const int n = index();
    if (volgend) {
        sliderichting_ = "rechts";
        if (n == 0) return;
        naarItem2F(n - 1);
    } else {
        sliderichting_ = "links";
        if (n >= kLastIndex) return;
        naarItem2F(n + 1);
    }
}

// Stays in the list the panel names. Both numbers are checked against what the lists hold now,
// before the panel's numbers change, so a step outside leaves the shown article as it is.
void ArticleView::naarItem2F(int m) {
    const int lijst = lijstnummer();
    if (lijst < 0 || lijst >= static_cast<int>(host_.lijsten().size())) return;
    const auto& list = host_.lijsten()[static_cast<std::size_t>(lijst)];
    if (m < 0 || m >= static_cast<int>(list.size())) return;
    const auto& it = list[static_cast<std::size_t>(m)];
    setHerkomst(lijst, m);
    vulberichtF(std::string(it.linkurl()), std::string(it.titel()), std::string(it.largepic()),
                std::string(it.pubdt()), std::string(it.artikel()), kRebuild);
}

}  // namespace news
