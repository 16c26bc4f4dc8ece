#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <iostream>

#include "news/article_page.h"
#include "ports/qt/qt_web_view.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::js;
using qttest::waitFor;

QWebEngineView* engine(platform::WebView& v) {
    return qobject_cast<QWebEngineView*>(static_cast<qtport::QtWebView&>(v).widget());
}

// The article's page as the app writes it, its body one paragraph of 20 short lines (so that
// the engine's rounding of each line to whole pixels averages out).
constexpr int kLines = 20;
std::string articlePage() {
    std::string body = "<p>";
    for (int i = 1; i <= kLines; ++i) body += "Regel " + std::to_string(i) + (i < kLines ? "<br>" : "");
    return news::buildArticlePage({"Kop", "10-06-2014 12:00", "", body + "</p>"}, false);
}

// A phone of the given width (two thirds as wide as high) on the real display.
struct Phone {
    explicit Phone(int width) {
        qtport::QtOptions o;
        o.widthPx = width;
        o.heightPx = width * 3 / 2;
        o.dataDir = dir.path().toStdString();
        device = std::make_unique<qtport::QtDevice>(o);
        device->show();
    }
    std::unique_ptr<platform::WebView> shown(const std::string& html) {
        auto view = device->createWebView();
        int completes = 0;
        view->setLoadComplete([&completes] { ++completes; });
        view->setRect({0, 0, static_cast<double>(device->window().width()), 300});
        view->attach();
        view->loadHtml(html);
        EXPECT_TRUE(waitFor([&] { return completes > 0; }, 20000)) << "the page never finished loading";
        view->setLoadComplete({});
        return view;
    }
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device;
};

// The height of a line of the body as a share of the screen's width, as the engine lays it out:
// the paragraph's CSS height per line over the CSS width of the window (which the zoom narrows).
double linePerWidth(QWebEngineView& e) {
    const QString script = QStringLiteral(
                               "(() => { const p = [...document.querySelectorAll('p')]"
                               ".find(p => p.textContent.startsWith('Regel 1'));"
                               " return String(p.getBoundingClientRect().height / %1"
                               " / window.visualViewport.width); })()")
                               .arg(kLines);
    const auto r = js(e, script);
    return std::stod(r.empty() ? "0" : r);
}

// The reader's text size reaches the article's page: at 170% its line takes 1.7 times the share of
// the screen's width it takes at 100%, and the share is the same on a phone twice as wide.
TEST(PageTextSize, TheArticleLineGrowsWithTheTextSizeAtEveryScreenWidth) {
    std::map<int, double> normal;
    for (const int width : {320, 640}) {
        Phone phone(width);
        auto view = phone.shown(articlePage());
        auto* e = engine(*view);
        ASSERT_NE(e, nullptr);
        const double at100 = linePerWidth(*e);
        ASSERT_GT(at100, 0) << width;
        phone.device->setPageTextScale(1.7);
        double at170 = 0;
        EXPECT_TRUE(waitFor(
            [&] {
                at170 = linePerWidth(*e);
                return at170 > at100 * 1.5;
            },
            10000))
            << width;
        std::cout << "screen " << width << "x" << width * 3 / 2 << ": line / width at 100% " << at100
                  << ", at 170% " << at170 << ", ratio " << at170 / at100 << "\n";
        EXPECT_NEAR(at170 / at100, 1.7, 0.02) << width;
        normal[width] = at100;
    }
    EXPECT_NEAR(normal[640] / normal[320], 1.0, 0.02);
}

// Every page at once, shown or hidden, and the views made after it too; back to normal the same way.
TEST(PageTextSize, EveryWebViewTakesItAtOnceAndTheNextOnesToo) {
    Phone phone(480);
    auto shown = phone.shown("<html><body><p>een</p></body></html>");
    auto hidden = phone.shown("<html><body><p>twee</p></body></html>");
    hidden->detach();
    phone.device->setPageTextScale(1.4);
    EXPECT_DOUBLE_EQ(engine(*shown)->zoomFactor(), 1.5 * 1.4);
    EXPECT_DOUBLE_EQ(engine(*hidden)->zoomFactor(), 1.5 * 1.4);
    auto later = phone.shown("<html><body><p>drie</p></body></html>");
    EXPECT_DOUBLE_EQ(engine(*later)->zoomFactor(), 1.5 * 1.4);
    phone.device->setPageTextScale(1.0);
    for (auto* v : {shown.get(), hidden.get(), later.get()}) EXPECT_DOUBLE_EQ(engine(*v)->zoomFactor(), 1.5);
}

// In a page Ctrl+Plus (or Ctrl+=), Ctrl+Minus and Ctrl+0 ask the app for another size; other keys,
// and the same keys without Ctrl, stay the page's.
TEST(PageTextSize, TheZoomKeysInAPageAskTheApp) {
    Phone phone(320);
    std::vector<int> steps;
    phone.device->setPageTextKeys([&](int step) { steps.push_back(step); });
    auto view = phone.shown("<html><body><p>een</p></body></html>");
    auto* e = engine(*view);
    ASSERT_NE(e, nullptr);
    phone.device->window().activateWindow();
    e->setFocus();
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* has = QApplication::focusWidget();
            return has && (has == e || e->isAncestorOf(has));
        },
        5000));
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_Equal, Qt::ControlModifier},
                {Qt::Key_Minus, Qt::ControlModifier},
                {Qt::Key_0, Qt::ControlModifier},
                {Qt::Key_Plus, Qt::ShiftModifier},
                {Qt::Key_0, Qt::NoModifier}};
    for (const auto& k : keys) {
        QKeyEvent down(QEvent::KeyPress, k.key, k.mods);
        QKeyEvent up(QEvent::KeyRelease, k.key, k.mods);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1, -1, 0}));
}

}  // namespace
