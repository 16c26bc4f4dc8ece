/*
 * Shows web pages in a panel that slides up from the bottom, for advertisements and for sharing an
 * article, and opens the mail program for mail. `openPanel` stores the current screen, gives the
 * panel to its module slot and loads the page once the slide has ended; `closePanel` goes back to
 * the stored screen, detaches the web view and slides the panel down. Each kind of panel brings
 * its own closer: `adterugF` measures and reports the advertisement, `delenterugF` brings the
 * article back. One stored screen serves both, so the panel is meant for one opening at a time.
 */
#include <cctype>
#include <cstdio>

#include "edition/statistics.h"
#include "news/article_view.h"
#include "news/scroll_list.h"
#include "platform/form_codec.h"
#include "shell/appbasis.h"
#include "shell/run.h"

namespace shell {

using state::Scherm;

namespace {
// Seconds, for the way up and the way down alike.
constexpr double kSlide = 0.3;
}  // namespace

// The panel made for one opening, kept in the panel's module slot; its back button and the back key both
// run the closer of the screen it was opened for.
struct WebPanel final : Module {
    WebPanel(stage::Node::Ptr n, Scherm s, std::function<void()> close)
        : display(std::move(n)), screen(s), closer(std::move(close)) {}
    [[nodiscard]] stage::Node::Ptr node() const override { return display; }
    // The back key finds the panel through this: `moduleInFront` asks each module whether the
    // current screen is its own.
    [[nodiscard]] bool owns(Scherm s) const override { return s == screen; }
    void terug(Scherm) override { closer(); }
    [[nodiscard]] bool overMenu() const override { return false; }
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }

    stage::Node::Ptr display;
    Scherm screen;
    std::function<void()> closer;
    stage::ScopedConnection back;
    stage::Lifetime leven_;
};

namespace {

// Percent-encodes text for a URL query value: a title with "&" or "#" stays one value.
std::string queryValue(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned bytes: `isalnum` is not defined for negative values, and the shift below
    // must give an index from 0 to 15. Text in UTF-8 is encoded byte by byte.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then the low half: "&" is 0x26, which gives 2 and 6 and so "%26"; a
            // space becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

void appbasis::openPanel(const std::string& url, Scherm nieuwScherm, void (appbasis::*terug)(),
                         bool tapLockOff) {
    auto panel =
        std::make_unique<WebPanel>(library_.make("delenf"), nieuwScherm, [this, terug] { (this->*terug)(); });
    auto node = panel->display;
    // Starts just below the visible screen; the tween at the end brings it up to 0.
    node->setY(canvas_.schermhoog);
    root_->addChild(node);
    if (auto b = node->find("widgetbalk.terug_btn")) {
        panel->back = b->released().connect([this, terug](const stage::TouchEvent&) { (this->*terug)(); });
    }
    // Must come before `gaNaar`, which overwrites the screen that `closePanel` has to restore.
    delenvorigscherm_ = nav_.scherm;
    gaNaar(nieuwScherm);
    // The handle is taken while `panel` still owns the object; after the move below this local is
    // empty.
    run_->panel = panel.get();
    run_->modules.put(modules::ModuleSlot::paneel, std::move(panel));
    stage().tweens().to(node, stage::Prop::Y, 0, kSlide, stage::Ease::QuadOut,
                        run_->leven.guard([this, url, tapLockOff] {
                            // An advertisement gives up the tap lock once its panel is in place;
                            // the share panel leaves the lock as it is.
                            if (tapLockOff) nav_.Alklik = false;
                            loader_.plaatsLader(true);
                            loader_.startlader();
                            run_->panelWebView->attach();
                            // Set before the load starts, so that even a page that is ready at
                            // once stops the loading indicator.
                            run_->panelWebView->setLoadComplete([this] { loader_.stoplader(); });
                            run_->panelWebView->loadUrl(url);
                        }));
}

void appbasis::closePanel(std::function<void()> daarna) {
    setScherm(delenvorigscherm_);
    run_->panelWebView->loadHtml("");
    run_->panelWebView->detach();
    // Without a panel there is nothing to slide, but the caller's follow-up still runs, at once.
    if (!run_->panel) {
        if (daarna) daarna();
        return;
    }
    // A second tap while the panel slides away would otherwise run the closer, and with it the
    // follow-up, again.
    run_->panel->back.disconnect();
    auto node = run_->panel->node();
    // The completion holds the node and not the panel, so it does not depend on what the slot
    // contains by then.
    stage().tweens().to(node, stage::Prop::Y, canvas_.schermhoog, kSlide, stage::Ease::QuadOut,
                        run_->leven.guard([node, daarna] {
                            node->removeFromParent();
                            if (daarna) daarna();
                        }));
}

void appbasis::adSMF(const std::string& url, int nr) {
    // The clock starts before the panel slides in, so the slide and the loading count as viewing
    // time.
    adOpent();
    tijden_.laatsteAd = nr;
    openPanel(url, Scherm::advertentie, &appbasis::adterugF, true);
}

void appbasis::adterugF() {
    nav_.Alklik = false;
    // Stops the clock before the panel slides out. The report follows after the slide, which is
    // why the number and the duration are kept in `tijden_`: opened at 1000 and closed at 13500
    // leaves 12500 in `TimerAd`.
    adSluit();
    closePanel([this] { advertentieBI(tijden_.laatsteAd); });
}

void appbasis::adOpent() {
    tijden_.TimerAdOpen = stage().now();
}

void appbasis::adSluit() {
    tijden_.TimerAdSluit = stage().now();
    tijden_.TimerAd = tijden_.TimerAdSluit - tijden_.TimerAdOpen;
}

void appbasis::advertentieBI(int nr) {
    // `TimerAd` is already a difference, hence the start at 0.
    const auto tijd = edition::wholeSeconds(0, tijden_.TimerAd);
    run_->statistieken.send("advertentie",
                            {{"advertentie", std::to_string(nr)}, {"tijd", std::to_string(tijd)}});
}

void appbasis::fb_btnF() {
    if (nav_.berichtbezig) return;
    delenSMF(settings_.get("shareurl") + "?u=" + run_->artikel.deelLink());
}

void appbasis::twitter_btnF() {
    if (nav_.berichtbezig) return;
    const std::string link = run_->artikel.deelLink();
    delenSMF(settings_.get("tweeturl") + "?url=" + link + "&text=" + queryValue(run_->artikel.delenTitel()));
}

void appbasis::mail_btnF() {
    if (nav_.berichtbezig) return;
    const std::string link = run_->artikel.mailLink();
    // A true answer means the mail program took over, and nothing more is needed here.
    if (device_.openUrl("mailto:?subject=" + queryValue(run_->artikel.delenTitel()) + "&body=" + link))
        return;
    // As for the reader's opinion: a notice, here with the article's own address to copy. The
    // article's page draws above everything, so it makes way while the notice shows.
    run_->artikel.verbergberichtF();
    toonMelding("Er is geen e-mailprogramma op dit toestel. De link van dit bericht is " +
                    run_->artikel.laatste().durl,
                [this] { run_->artikel.berichtTerugF(); });
}

void appbasis::delenSMF(const std::string& url) {
    // The share pages are on the network: without it the reader is told, not shown an empty page.
    if (run_->bewaard.offlineSince()) {
        toonMelding(
            "Delen kan nu niet: er is geen verbinding met internet. Probeer het opnieuw als u weer "
            "online bent.");
        return;
    }
    delenURL_ = url;
    // The article's page would cover the panel, so it is hidden first; `delenterugF` brings it
    // back.
    run_->artikel.verbergberichtF();
    openPanel(url, Scherm::delen, &appbasis::delenterugF, false);
}

void appbasis::delenterugF() {
    // Only after the slide down: shown earlier, the article's page would lie over the panel while
    // it still moves.
    closePanel([this] { run_->artikel.berichtTerugF(); });
}

void appbasis::meningMail2() {
    if (device_.openUrl("mailto:" + editie_.partneremail + "?subject=Mening app" + inst_.uitgavenaam + "(" +
                        inst_.platformBI + ")"))
        return;
    toonMelding("Er is geen e-mailprogramma op dit toestel. Uw mening is welkom op " + editie_.partneremail +
                ".");
}

}  // namespace shell
