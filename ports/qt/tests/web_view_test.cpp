#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWheelEvent>

#include "news/article_page.h"
#include "ports/qt/focus_ring.h"
#include "ports/qt/qt_web_view.h"
#include "ports/qt/script.h"
#include "ports/qt/tests/support.h"
#include "stage/shape.h"

namespace {

using qttest::js;
using qttest::waitFor;

using LifecycleState = QWebEnginePage::LifecycleState;

// The ids let a test name the focused link through document.activeElement.id, and the title shows
// whether the document is really there after a discard.
constexpr const char* kLinks =
    "<html><head><title>Twee links</title></head><body style='margin:0;background:#e9c46a'>"
    "<a href='#een' id='een'>een</a> <a href='#twee' id='twee'>twee</a></body></html>";

class WebViewTest : public ::testing::Test {
  protected:
    // Declared before the device, so it is destroyed after it: the directory still exists while
    // the device shuts down.
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device = qttest::makeDevice(dir);

    void SetUp() override { device->show(); }
    // Grabs the window anew on each call, so a poll sees the latest painting.
    QColor pixel(int x, int y) { return device->window().grab().toImage().pixelColor(x, y); }

    // The engine's view behind a web view, or null while it has none.
    static QWebEngineView* engine(platform::WebView& v) {
        return qobject_cast<QWebEngineView*>(static_cast<qtport::QtWebView&>(v).widget());
    }
    // A view shown at r with the page loaded.
    std::unique_ptr<platform::WebView> shown(const std::string& html,
                                             platform::PixelRect r = {0, 0, 320, 200}) {
        auto view = device->createWebView();
        int completes = 0;
        view->setLoadComplete([&completes] { ++completes; });
        view->setRect(r);
        view->attach();
        view->loadHtml(html);
        EXPECT_TRUE(waitFor([&] { return completes > 0; }, 20000)) << "the page never finished loading";
        view->setLoadComplete({});
        return view;
    }
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_TRUE(qttest::pressKey(key, mods)) << "nothing has the keyboard";
    }
    bool pageHasFocus(QWebEngineView& v) {
        QWidget* has = QApplication::focusWidget();
        return has && (has == &v || v.isAncestorOf(has));
    }
};

// Sets the view up by hand, because the location callback has to be in place before the load
// starts.
TEST_F(WebViewTest, WebViewShowsAnHtmlStringInItsRectangle) {
    auto view = device->createWebView();
    int completes = 0;
    std::vector<std::string> locations;
    view->setLoadComplete([&] { ++completes; });
    view->setLocationChanged([&](const std::string& l) { locations.push_back(l); });
    // The rectangle spans x 40 to 240 and y 100 to 250. The sample at 140,230 is therefore inside,
    // low enough to miss the heading, while 30,90 and 245,255 lie just outside opposite corners.
    view->setRect({40, 100, 200, 150});
    view->attach();
    view->loadHtml("<html><body style='margin:0;background:#e9c46a'><h1>Vevuzu</h1></body></html>");
    ASSERT_TRUE(waitFor([&] { return completes > 0; }, 20000)) << "the page never finished loading";
    const QColor sand(0xE9, 0xC4, 0x6A);
    // The load can complete before the first frame is painted, so the colour gets a wait of its
    // own.
    EXPECT_TRUE(waitFor([&] { return pixel(140, 230) == sand; }, 10000)) << "page not drawn in its rectangle";
    EXPECT_EQ(pixel(30, 90), QColor(Qt::white));    // outside: the canvas
    EXPECT_EQ(pixel(245, 255), QColor(Qt::white));  // just past the bottom right corner
    EXPECT_EQ(view->location(), platform::WebView::kHtmlLocation);
    ASSERT_FALSE(locations.empty());
    EXPECT_EQ(locations.back(), platform::WebView::kHtmlLocation);
    ASSERT_EQ(device->nativeViews().size(), 1u);
    EXPECT_EQ(device->nativeViews()[0], "webview 40,100 200x150 attached about:blank");

    // Detaching has to uncover the canvas and also take the view off the device's list.
    view->detach();
    EXPECT_TRUE(waitFor([&] { return pixel(140, 230) == QColor(Qt::white); }, 5000));
    EXPECT_TRUE(device->nativeViews().empty());
}

// A page is zoomed by the canvas scale (window width / 320) times its viewport's initial scale, as a
// phone lays it out: a block 200 CSS pixels wide covers 200 pixels of a 320 window at scale 1.
TEST(WebViewZoom, PagesLookTheSameAtEveryWindowSize) {
    // The covered width is 200 * (width / 320) * initial scale: for 640 and 0.5 that is 200 * 2 *
    // 0.5 = 200. The first row has no viewport tag and must behave like scale 1.
    const struct {
        int width;
        const char* viewport;
        int covered;  // pixels
    } cases[] = {{320, "", 200},
                 {320, "<meta name='viewport' content='width=device-width, initial-scale=1.0'>", 200},
                 {320, "<meta name='viewport' content='width=device-width, initial-scale=0.5'>", 100},
                 {640, "<meta name='viewport' content='width=device-width, initial-scale=1.0'>", 400},
                 {640, "<meta name='viewport' content='width=device-width, initial-scale=0.5'>", 200}};
    const QColor sand(0xE9, 0xC4, 0x6A);
    for (const auto& c : cases) {
        // The window width is fixed when a device is made, so each case builds its own instead of
        // using the fixture's.
        QTemporaryDir dir;
        qtport::QtOptions o;
        o.widthPx = c.width;
        o.heightPx = c.width * 3 / 2;
        o.dataDir = dir.path().toStdString();
        qtport::QtDevice device(o);
        device.show();
        auto pixel = [&](int x, int y) { return device.window().grab().toImage().pixelColor(x, y); };
        auto view = device.createWebView();
        int completes = 0;
        view->setLoadComplete([&] { ++completes; });
        view->setRect({0, 0, static_cast<double>(c.width), 300});
        view->attach();
        view->loadHtml(
            std::string("<html><head>") + c.viewport +
            "</head><body style='margin:0'><div style='width:200px;height:100px;background:#e9c46a'>"
            "</div></body></html>");
        const std::string what = std::to_string(c.width) + " " + c.viewport;
        ASSERT_TRUE(waitFor([&] { return completes > 0; }, 20000)) << what;
        // Samples 8 pixels to either side of the expected edge: for 400, x 392 must be sand and x
        // 408 must not. Row 20 is within the block even at scale 0.5 in the small window, where it
        // is 50 pixels high.
        EXPECT_TRUE(waitFor(
            [&] { return pixel(c.covered - 8, 20) == sand && pixel(c.covered + 8, 20) != sand; }, 10000))
            << what;
    }
}

// Follows one view through its life: loaded while hidden, shown, hidden, shown again, emptied. The
// running count of completes checks that each load ends exactly once by the time it is read.
TEST_F(WebViewTest, HasAnEngineViewOnlyWhileItHasAPageToShow) {
    auto view = device->createWebView();
    int completes = 0;
    view->setLoadComplete([&] { ++completes; });
    view->setRect({0, 0, 320, 200});
    // The page is only remembered here; the location already changes, but the load waits for
    // attach().
    view->loadHtml(kLinks);
    EXPECT_EQ(engine(*view), nullptr) << "nothing loads into a hidden view";
    EXPECT_EQ(view->location(), platform::WebView::kHtmlLocation);
    view->attach();
    // A QPointer turns null when its object is destroyed, which is how the test later sees that
    // the engine view has really gone.
    QPointer<QWebEngineView> e = engine(*view);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(waitFor([&] { return completes == 1; }, 20000));
    EXPECT_TRUE(e->isVisible());

    // A hidden page with content is frozen, not dropped: attaching again must wake the same engine
    // view.
    view->detach();
    EXPECT_EQ(e->page()->lifecycleState(), LifecycleState::Frozen);
    view->attach();
    EXPECT_EQ(e->page()->lifecycleState(), LifecycleState::Active);
    EXPECT_EQ(engine(*view), e.data());

    // Emptied and hidden: the view and its renderer go, and the empty page's load ends as any other.
    view->loadHtml("");
    view->detach();
    EXPECT_EQ(engine(*view), nullptr);
    EXPECT_TRUE(waitFor([&] { return completes == 2; }, 5000));
    EXPECT_TRUE(waitFor(
        [&] {
            // processEvents() alone does not carry out deleteLater(), so the poll flushes the
            // deferred deletions itself; without this the pointer might never turn null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return e.isNull();
        },
        5000));
    EXPECT_EQ(view->location(), platform::WebView::kHtmlLocation);

    // An empty page given to a hidden view makes no view at all, and still ends.
    view->loadHtml("");
    EXPECT_TRUE(waitFor([&] { return completes == 3; }, 5000));
    EXPECT_EQ(engine(*view), nullptr);
}

// A view that goes takes its accessible interface with it: one left behind would be handed to the
// next view made where this one was in memory, and reading it (as a screen reader walking the
// window does) would crash.
TEST_F(WebViewTest, AViewThatGoesLeavesNoAccessibleInterfaceBehind) {
    auto view = shown(kLinks);
    QPointer<QWebEngineView> e = engine(*view);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e.data());
    ASSERT_NE(iface, nullptr);
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    view->loadHtml("");
    view->detach();
    ASSERT_TRUE(waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return e.isNull();
        },
        5000));
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// Builds the view directly with a host of its own, whose first function runs what it is given at
// once, instead of asking the device for one.
TEST_F(WebViewTest, AHiddenPageIsDiscardedAfterAWhileAndComesBackWhenShown) {
    qtport::WebViewHost host{[](const std::function<void()>& fn) { fn(); }, 1, {}, {}, 100};
    qtport::QtWebView view(device->window(), std::move(host));
    int completes = 0;
    view.setLoadComplete([&] { ++completes; });
    view.setRect({0, 0, 320, 200});
    view.attach();
    view.loadHtml(kLinks);
    ASSERT_TRUE(waitFor([&] { return completes == 1; }, 20000));
    // A plain pointer is enough here, as discarding drops the page's contents but keeps the engine
    // view.
    auto* e = engine(view);
    view.detach();
    EXPECT_TRUE(waitFor([&] { return e->page()->lifecycleState() == LifecycleState::Discarded; }, 3000));
    view.attach();
    EXPECT_EQ(e->page()->lifecycleState(), LifecycleState::Active);
    // The state turns Active at once, but a discarded page has to load again, so the title is
    // polled.
    EXPECT_TRUE(waitFor([&] { return js(*e, "document.title") == "Twee links"; }, 10000));
}

TEST_F(WebViewTest, HidingAPageTakesTheKeyboardBackToTheWindow) {
    auto view = shown(kLinks);
    auto* e = engine(*view);
    e->setFocus(Qt::OtherFocusReason);
    // Makes sure the page had the keyboard first; otherwise the check after detach() could pass
    // without any focus having moved.
    ASSERT_TRUE(pageHasFocus(*e));
    view->detach();
    EXPECT_EQ(QApplication::focusWidget(), &device->window());
}

// A phone's page has no scroll bar, and still scrolls.
TEST_F(WebViewTest, APageShowsNoScrollBarAndScrollsByTheWheel) {
    auto view = shown(
        "<html><body style='margin:0;background:#e9c46a'><div style='height:3000px'></div>"
        "</body></html>",
        {0, 0, 320, 300});
    auto* e = engine(*view);
    const QColor sand(0xE9, 0xC4, 0x6A);
    ASSERT_TRUE(waitFor([&] { return pixel(160, 150) == sand; }, 10000));
    // The three columns sample the right edge of the 320 pixel window, where a vertical scroll bar
    // would cover the sand. The wait above has already shown that the page is painted.
    for (int x : {305, 312, 318}) EXPECT_EQ(pixel(x, 150), sand) << "a scroll bar at x " << x;
    // The view hands its input to an inner widget, its focus proxy, so the wheel event must go
    // there; the view itself is the fallback.
    QWidget* target = e->focusProxy() ? e->focusProxy() : e;
    const QPointF at(160, 150);
    // Qt counts 120 units for one notch of a common wheel, so -360 is three notches down.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    EXPECT_TRUE(waitFor([&] { return std::atoi(js(*e, "String(window.scrollY)").c_str()) > 0; }, 5000));
}

// A finger's drag scrolls a page (no text is selected), and a tap that does not move is a click.
TEST_F(WebViewTest, APageScrollsByDragAndATapStillFollowsALink) {
    auto view = shown(
        "<html><body style='margin:0'><a href='#een' id='een' style='font-size:40px'>een</a>"
        "<div style='height:3000px'></div></body></html>",
        {0, 0, 320, 300});
    auto* e = engine(*view);
    auto play = [&](const std::string& source) { qttest::playScript(*device, source); };
    play("tap 20 20\n");
    EXPECT_TRUE(waitFor([&] { return js(*e, "location.hash") == "#een"; }, 5000));
    // Read after the tap, because following the link to its anchor may itself move the page.
    const int before = std::atoi(js(*e, "String(window.scrollY)").c_str());
    // The finger travels from y 250 up to y 50, which is 200 pixels. At this window width a CSS
    // pixel is one window pixel, so the demand for at least 150 leaves 50 of slack.
    play("drag 160 250 160 50 300\n");
    EXPECT_TRUE(
        waitFor([&] { return std::atoi(js(*e, "String(window.scrollY)").c_str()) >= before + 150; }, 5000))
        << js(*e, "String(window.scrollY)");
    // A drag handled as a plain mouse drag would have selected text on its way.
    EXPECT_EQ(js(*e, "String(window.getSelection())"), "");
}

struct PageKey {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    std::optional<platform::SystemKey> systemKey;
    bool turns;
    bool handedBack;  // the page leaves it unhandled: the engine sends it on to the window
};

class PageKeys : public WebViewTest, public ::testing::WithParamInterface<PageKey> {};

// Counts the presses of a key that reach a widget itself (a page hands an unhandled key to the
// view's parent, some time after the press).
class KeyArrivals : public QObject {
  public:
    KeyArrivals(QWidget& to, int key) : to_(to), key_(key) { to.installEventFilter(this); }
    ~KeyArrivals() override { to_.removeEventFilter(this); }
    KeyArrivals(const KeyArrivals&) = delete;
    KeyArrivals& operator=(const KeyArrivals&) = delete;
    [[nodiscard]] int count() const { return count_; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &to_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key_) ++count_;
        return false;
    }

  private:
    QWidget& to_;
    int key_;
    int count_ = 0;
};

// The phone's keys work while a page has the keyboard; Backspace and plain arrows are the page's,
// also once the page has handed them back.
TEST_P(PageKeys, ReachTheAppFromInsideAPage) {
    const auto c = GetParam();
    std::vector<platform::SystemKey> keys;
    int turns = 0;
    device->setKeyHandler([&](platform::SystemKey k) {
        keys.push_back(k);
        return true;
    });
    device->accelerometer().setListener([&](const platform::Acceleration&) { ++turns; });
    auto view = shown(kLinks);
    engine(*view)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pageHasFocus(*engine(*view)));
    const KeyArrivals back(device->window(), c.key);
    press(c.key, c.mods);
    if (c.handedBack) {
        EXPECT_TRUE(waitFor([&] { return back.count() > 0 || !keys.empty(); }, 10000))
            << "the page never handed the key back";
    }
    QApplication::processEvents();
    EXPECT_EQ(keys, c.systemKey ? std::vector<platform::SystemKey>{*c.systemKey}
                                : std::vector<platform::SystemKey>{});
    EXPECT_EQ(turns, c.turns ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    InAPage, PageKeys,
    ::testing::Values(PageKey{"escape", Qt::Key_Escape, Qt::NoModifier, platform::SystemKey::Back, false,
                              false},
                      PageKey{"f1", Qt::Key_F1, Qt::NoModifier, platform::SystemKey::Menu, false, false},
                      PageKey{"f3", Qt::Key_F3, Qt::NoModifier, platform::SystemKey::Search, false, false},
                      PageKey{"ctrl_left", Qt::Key_Left, Qt::ControlModifier, {}, true, false},
                      PageKey{"ctrl_up", Qt::Key_Up, Qt::ControlModifier, {}, true, false},
                      PageKey{"backspace", Qt::Key_Backspace, Qt::NoModifier, {}, false, true},
                      PageKey{"plain_down", Qt::Key_Down, Qt::NoModifier, {}, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// Tab walks the page's links, and from the last one on to the app's own controls; Shift+Tab
// comes back in at the last link. No keyboard trap.
TEST_F(WebViewTest, TabLeavesThePageAfterItsLastLink) {
    auto button = stage::Node::make("knop");
    button->setAccess({stage::Role::Button, "Terug", nullptr});
    // Below the page, which takes y 0 to 200, so the two do not overlap.
    button->setPos(20, 400);
    auto face = stage::Shape::make();
    face->add({stage::RectCmd{{0, 0, 80, 40}, 0}, {0xFF0E4D7A, std::nullopt, 1}});
    button->addChild(face);
    device->stage().top().addChild(button);
    auto view = shown(kLinks);
    auto* e = engine(*view);

    // Into the page by Tab from the app's side.
    for (int i = 0; i < 2 && !pageHasFocus(*e); ++i) device->accessibility().moveFocus(true);
    ASSERT_TRUE(waitFor([&] { return pageHasFocus(*e); }, 3000));
    // Gives '-' while the document lacks the focus, so an element that stays active in an
    // unfocused page is not taken for the focused one.
    auto active = [&] { return js(*e, "document.hasFocus() ? document.activeElement.id : '-'"); };
    std::vector<std::string> seen;
    for (int i = 0; i < 2; ++i) {
        // The page handles Tab asynchronously. Reading straight after the press could give the old
        // link, so the loop waits until the answer differs from this one.
        const std::string before = active();
        press(Qt::Key_Tab);
        waitFor([&] { return active() != before; }, 3000);
        seen.push_back(active());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"een", "twee"}));
    // The third Tab has no link left to go to. Both sides must agree on the result: the button is
    // the focused node, and the Qt focus is back on the window.
    press(Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return device->accessibility().focusedNode() == button.get(); }, 3000));
    EXPECT_EQ(QApplication::focusWidget(), &device->window());

    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return pageHasFocus(*e) && active() == "twee"; }, 3000)) << active();
}

// What a reader finds on the screen, as the `page` step writes it: the shown pages only, each once
// loaded, with its title and its text as rendered (markup that came as text shows as text).
TEST_F(WebViewTest, ThePageStepWritesWhatTheReaderSeesOfEachShownPage) {
    // Two pages that must stay out of the output: this one is loaded and then detached, the next
    // stays attached but lies at x 4000, far outside the 320 pixel window.
    auto hidden = shown("<title>Verborgen</title><p>weg</p>");
    hidden->detach();
    auto beside = shown("<title>Ernaast</title><p>nog niet</p>", {4000, 0, 320, 200});
    auto view = device->createWebView();
    view->setRect({0, 0, 320, 300});
    view->attach();
    // Nothing waits for this load before the script starts, so the page step has to do that
    // itself. The escaped tags must come out as literal text, while the real bold tag leaves only
    // its word.
    view->loadHtml(
        "<html><head><title>Weer in Vevuzu</title></head><body><p><b>Zon</b> en wolken</p>"
        "<p>&lt;b&gt;18 graden&lt;/b&gt;</p></body></html>");
    const QString file = dir.filePath("page.txt");
    auto script = qtport::parseScript("page " + file.toStdString() + "\n");
    ASSERT_TRUE(script.error.empty()) << script.error;
    // Stays negative until the runner reports its end, so any status from 0 up stops the wait, and
    // a failing one then shows in the check for 0.
    int status = -1;
    qtport::ScriptRunner runner(*device, std::move(script), {}, [&](int s) { status = s; });
    runner.start();
    ASSERT_TRUE(waitFor([&] { return status >= 0; }, 20000));
    EXPECT_EQ(status, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              "page about:blank\n"
              "  title Weer in Vevuzu\n"
              "  text\n"
              "    Zon en wolken\n"
              "    <b>18 graden</b>\n");
}

// The name is matched in any case, with blanks around it and the equals sign, and a comma or
// semicolon ends a setting. A missing or unreadable scale gives 1, and so does 0.1.
TEST(ViewportScale, ReadsTheInitialScaleOfTheContent) {
    const struct {
        const char* content;
        double scale;
    } cases[] = {{"width=device-width, initial-scale=0.8", 0.8},
                 {"initial-scale=1.0,width=device-width", 1.0},
                 {" INITIAL-SCALE = 2 ; user-scalable=no", 2.0},
                 {"width=device-width", 1.0},
                 {"initial-scale=abc", 1.0},
                 {"initial-scale=0.1", 1.0},
                 {"", 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(qtport::viewportInitialScale(c.content), c.scale) << c.content;
}

}  // namespace

namespace {

// The article's page as the engine lays it out: the title a heading of level 1 that still looks as
// the bold 18-point paragraph it was, and the date a grey that reads on white.
TEST_F(WebViewTest, TheArticlesTitleIsAHeadingAndItsDateReadsOnWhite) {
    const std::string html =
        news::buildArticlePage({"Vuurtoren krijgt een lamp", "03-01-2027 09:05", "", "<p>Tekst.</p>"}, false);
    auto view = shown(html, {0, 0, 320, 400});
    auto* e = engine(*view);
    const std::string got = js(*e, R"((() => {
        const h = document.querySelector("h1"), date = document.querySelector("font");
        return [h ? h.textContent : "", h ? getComputedStyle(h).fontWeight : "", h ? getComputedStyle(h).fontSize : "",
                getComputedStyle(date).color, getComputedStyle(document.body).backgroundColor].join("|");
    })())");
    const QStringList parts = QString::fromStdString(got).split('|');
    ASSERT_EQ(parts.size(), 5) << got;
    EXPECT_EQ(parts[0], "Vuurtoren krijgt een lamp");
    EXPECT_EQ(parts[1], "700");
    EXPECT_EQ(parts[2], "24px");  // 18 points
    // The page's background is the engine's white (the body sets none).
    EXPECT_EQ(parts[4], "rgba(0, 0, 0, 0)");
    const QStringList rgb = QString(parts[3]).remove("rgb(").remove(')').split(',');
    ASSERT_EQ(rgb.size(), 3) << got;
    const QColor date(rgb[0].trimmed().toInt(), rgb[1].trimmed().toInt(), rgb[2].trimmed().toInt());
    EXPECT_GE(qtport::contrastRatio(date, Qt::white), 4.5) << date.name().toStdString();
}

}  // namespace
