// The app as a screen reader and a keyboard meet it: Qt's accessibility objects of the live app
// on the demo server, the default action of a row, and the order Tab goes in.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modules/top_bar.h"
#include "ports/common/app_assets.h"
#include "ports/qt/accessible_node.h"
#include "ports/qt/focus_ring.h"
#include "ports/qt/tests/support.h"
#include "shell/appbasis.h"
#include "shell/run.h"

namespace {

constexpr const char* kTopBar[] = {"Voorpagina", "Aanbiedingen", "Categorieën", "Menu"};

std::string nameOf(QAccessibleInterface* i) {
    return i ? i->text(QAccessible::Name).toStdString() : std::string("(none)");
}

// The canvas's nodes below i; native views (the web engine's pages) keep their own trees.
void descendants(QAccessibleInterface* i, std::vector<QAccessibleInterface*>& out) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (!dynamic_cast<qtport::AccessibleNode*>(c)) continue;
        out.push_back(c);
        descendants(c, out);
    }
}

// The app on a 320 x 480 window against the demo server, started and shown.
class LiveApp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(server_.base().isEmpty()) << "the demo server did not start";
        const QString path = dir_.filePath("settings.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString base = server_.base();
        f.write(
            ("serverurl1 = " + base + "\nserverurl2 = " + base + "\nfeedscript = " + base + "site/rss.php\n")
                .toUtf8());
        f.close();
        auto settings = ports::editionSettings(path.toStdString());
        ASSERT_TRUE(settings);
        device_ = qttest::makeDevice(dir_);
        library_ = std::make_unique<stage::Library>(device_->stage(), ports::assetImages(device_->codec()));
        ASSERT_TRUE(library_->loadDirectory(ports::assetDir() + "/artwork"));
        app_ =
            std::make_unique<shell::appbasis>(*device_, *library_, *settings, modules::bovenbalk::factory());
        device_->accessibility().setScreenKey([this] {
            return std::to_string(state::nummer(app_->nav().scherm)) + (app_->nav().menuNeer ? " menu" : "");
        });
        device_->show();
        app_->start();
        ASSERT_TRUE(qttest::waitFor([this] { return app_->lader().gestart && rows().size() >= 12; }, 30000))
            << "the front page was not built";
    }
    void TearDown() override {
        app_.reset();
        library_.reset();
        device_.reset();
    }

    QAccessibleInterface* window() { return QAccessible::queryAccessibleInterface(&device_->window()); }
    std::vector<QAccessibleInterface*> all() {
        std::vector<QAccessibleInterface*> out;
        descendants(window(), out);
        return out;
    }
    std::vector<QAccessibleInterface*> withRole(QAccessible::Role r) {
        std::vector<QAccessibleInterface*> out;
        for (auto* i : all()) {
            if (i->role() == r) out.push_back(i);
        }
        return out;
    }
    std::vector<QAccessibleInterface*> rows() { return withRole(QAccessible::ListItem); }
    QAccessibleInterface* named(const std::string& name) {
        for (auto* i : all()) {
            if (nameOf(i) == name) return i;
        }
        return nullptr;
    }
    QAccessibleInterface* firstRowInView() {
        for (auto* i : rows()) {
            if (!i->state().offscreen) return i;
        }
        return nullptr;
    }
    QAccessibleInterface* focused() {
        for (auto* i : all()) {
            if (i->state().focused) return i;
        }
        return nullptr;
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &device_->window();
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(to, &press);
        QApplication::processEvents();
    }
    // The names Tab reaches in n steps; inside a page the page moves the focus, a moment later.
    std::vector<std::string> tabs(int n, bool back = false) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            const auto before = std::make_pair(focused(), QApplication::focusWidget());
            key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            qttest::waitFor([&] { return std::make_pair(focused(), QApplication::focusWidget()) != before; },
                            3000);
            out.push_back(nameOf(focused()));
        }
        return out;
    }
    // The web engine's own focus widget is asked through the view, never touched itself.
    bool webViewHasFocus() {
        QWidget* has = QApplication::focusWidget();
        for (QWebEngineView* v : device_->window().findChildren<QWebEngineView*>()) {
            if (has && (v == has || v->isAncestorOf(has))) return true;
        }
        return false;
    }
    bool articleShows(const std::string& title) {
        if (state::nummer(app_->nav().scherm) != 1) return false;
        for (const auto& v : device_->nativeViews()) {
            if (v.starts_with("webview") && v.find(" attached ") != std::string::npos &&
                v.ends_with("\n    title \"" + title + "\"")) {
                return true;
            }
        }
        return false;
    }
    std::string rowName(int block, int index) {
        const auto& it = app_->lijsten()[static_cast<std::size_t>(block)][static_cast<std::size_t>(index)];
        return std::string(it.titel()) + ", " + std::string(it.pubdt()) + (it.isTip() ? ", tip" : "");
    }

    QTemporaryDir dir_;
    qttest::DemoServer server_{ZDV_SERVER_BIN, dir_.filePath("server")};
    std::unique_ptr<qtport::QtDevice> device_;
    std::unique_ptr<stage::Library> library_;
    std::unique_ptr<shell::appbasis> app_;
};

TEST_F(LiveApp, FrontPageExposesItsRowsAndTopBarAndNothingHidden) {
    const QRect screen(device_->window().mapToGlobal(QPoint(0, 0)), device_->window().size());
    for (const char* name : kTopBar) {
        QAccessibleInterface* b = named(name);
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->role(), QAccessible::Button) << name;
        EXPECT_FALSE(b->state().offscreen) << name;
        EXPECT_TRUE(screen.contains(b->rect())) << name;
        EXPECT_TRUE(b->actionInterface() &&
                    b->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Every block's rows, named by title, date and the tip mark.
    std::vector<std::string> names;
    for (auto* r : rows()) names.push_back(nameOf(r));
    for (int block = 1; block <= 4; ++block) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(std::find(names.begin(), names.end(), rowName(block, i)), names.end())
                << rowName(block, i);
        }
    }
    EXPECT_EQ(withRole(QAccessible::Heading).size(), 4u) << "the four block headers";
    // The first row shows; the last, far below, is there but off the screen.
    const auto list = rows();
    QAccessibleInterface* first = firstRowInView();
    ASSERT_TRUE(first);
    EXPECT_TRUE(screen.contains(first->rect()));
    EXPECT_TRUE(list.back()->state().offscreen);
    // The menu above the bar and the article bar beside the screen are not showing; the splash
    // that is gone and the hidden category window are not there at all.
    for (const char* name : {"Weer", "Terug", "Delen via e-mail"}) {
        ASSERT_TRUE(named(name)) << name;
        EXPECT_TRUE(named(name)->state().offscreen) << name;
    }
    EXPECT_FALSE(named("Het weekblad van Vevuzu"));
    for (auto* i : all()) EXPECT_FALSE(i->state().invisible) << nameOf(i);
    // Under the exit dialog the front page is covered; the dialog holds its question and buttons.
    device_->key(platform::SystemKey::Back);
    ASSERT_TRUE(qttest::waitFor([this] { return !withRole(QAccessible::Dialog).empty(); }, 3000));
    QAccessibleInterface* dialog = withRole(QAccessible::Dialog).front();
    EXPECT_EQ(nameOf(dialog), "De app afsluiten?, Tot de volgende keer bij De Zandvoeter.");
    std::vector<std::string> buttons;
    for (int k = 0; k < dialog->childCount(); ++k) {
        if (dialog->child(k)->role() == QAccessible::Button) buttons.push_back(nameOf(dialog->child(k)));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Nee", "Ja"}));
    EXPECT_TRUE(qttest::waitFor([&] { return first->state().offscreen; }, 2000)) << "a row under the dialog";
}

TEST_F(LiveApp, DefaultActionOfARowOpensItsArticle) {
    QAccessibleInterface* row = firstRowInView();
    ASSERT_TRUE(row);
    const std::string name = nameOf(row);
    const std::string title = name.substr(0, name.find(", "));
    ASSERT_TRUE(row->actionInterface());
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(qttest::waitFor([&] { return articleShows(title); }, 15000)) << title;
}

TEST_F(LiveApp, TabGoesThroughTheTopBarThenTheFrontPageAndKeepsTheRowInView) {
    const auto first = tabs(4);
    EXPECT_EQ(first, (std::vector<std::string>(std::begin(kTopBar), std::end(kTopBar))));
    tabs(1);
    EXPECT_EQ(focused()->role(), QAccessible::Link) << "the slider's picture";
    EXPECT_FALSE(nameOf(focused()).empty()) << "its title, or that it is an advertisement";
    EXPECT_EQ(tabs(2), (std::vector<std::string>{"Pauze", rowName(1, 0)}));

    // A visible ring around the focused row that stands out from the white row: deep blue.
    const QRect r = focused()->rect().translated(-device_->window().mapToGlobal(QPoint(0, 0)));
    const QImage shot = device_->window().grab().toImage();
    const QColor ring = shot.pixelColor(r.center().x(), r.top() + 2);
    const QColor beside = shot.pixelColor(r.left() + 83, r.center().y());  // between picture and title
    EXPECT_EQ(ring, QColor(0x0A, 0x36, 0x56)) << ring.name().toStdString();
    EXPECT_GE(qtport::contrastRatio(ring, beside), 3) << beside.name().toStdString();

    // On to the last row of the page: each one brought on the screen when it has the focus.
    const std::string last = rowName(4, 2);
    const QRect screen(device_->window().mapToGlobal(QPoint(0, 0)), device_->window().size());
    for (int i = 0; i < 40 && nameOf(focused()) != last; ++i) {
        tabs(1);
        ASSERT_TRUE(focused());
        EXPECT_FALSE(focused()->state().offscreen) << nameOf(focused());
        EXPECT_TRUE(screen.contains(focused()->rect())) << nameOf(focused());
    }
    ASSERT_EQ(nameOf(focused()), last);
    // The end wraps to the start and back.
    EXPECT_EQ(tabs(1), (std::vector<std::string>{"Voorpagina"}));
    EXPECT_EQ(tabs(1, true), (std::vector<std::string>{last}));
}

TEST_F(LiveApp, EnterOpensTheFocusedRowThenTheFocusGoesToTheArticleAndTabThroughItsBar) {
    const std::string row = rowName(1, 0);
    for (int i = 0; i < 10 && nameOf(focused()) != row; ++i) tabs(1);
    ASSERT_EQ(nameOf(focused()), row);
    key(Qt::Key_Return);
    const std::string title = row.substr(0, row.find(", "));
    ASSERT_TRUE(qttest::waitFor([&] { return articleShows(title); }, 15000)) << title;
    EXPECT_TRUE(qttest::waitFor([&] { return webViewHasFocus(); }, 3000))
        << "the article itself is read first";

    EXPECT_EQ(tabs(7), (std::vector<std::string>{"Terug", "Vorige", "Volgende", "Delen via Facebook",
                                                 "Delen via Twitter", "Delen via e-mail", "Voorpagina"}));
    EXPECT_EQ(tabs(2, true), (std::vector<std::string>{"Delen via e-mail", "Delen via Twitter"}));

    // Back from the article: the focus returns to the row that opened it.
    tabs(4, true);
    ASSERT_EQ(nameOf(focused()), "Terug");
    key(Qt::Key_Space);
    ASSERT_TRUE(qttest::waitFor([this] { return state::nummer(app_->nav().scherm) == 0; }, 5000));
    ASSERT_TRUE(qttest::waitFor([&] { return nameOf(focused()) == row; }, 3000)) << nameOf(focused());
}

}  // namespace

namespace {

// The menu's "Tekstgrootte" tile and its four sizes are buttons with names a screen reader reads
// and presses; a size pressed so reaches every page.
TEST_F(LiveApp, TheTextSizeTileAndItsSizesAreNamedAndPressable) {
    auto press = [](QAccessibleInterface* i) {
        ASSERT_TRUE(i && i->actionInterface());
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    press(named("Menu"));
    // The menu has come down and, the first time, turned its lower page to show it turns: its
    // lines show while it turns.
    auto lines = app_->run().display.bovenbalk->find("wlijst2.lijnen");
    ASSERT_TRUE(lines);
    ASSERT_TRUE(qttest::waitFor([&] { return lines->visible(); }, 5000));
    ASSERT_TRUE(qttest::waitFor([&] { return !lines->visible(); }, 5000));
    ASSERT_TRUE(named("Tekstgrootte"));
    EXPECT_FALSE(named("Tekstgrootte")->state().offscreen);
    EXPECT_EQ(named("Tekstgrootte")->role(), QAccessible::Button);
    press(named("Tekstgrootte"));
    // Slid in: the screen's own names are read then (walking the tree while it slides is slow).
    ASSERT_TRUE(qttest::waitFor(
        [&] {
            const auto* m = app_->run().modules[modules::ModuleSlot::tekstgrootte];
            return m && m->node()->x() == 0;
        },
        5000));
    ASSERT_EQ(app_->nav().scherm, state::Scherm::tekstgrootte);
    for (const char* size : {"100 procent", "120 procent", "140 procent", "170 procent"}) {
        ASSERT_TRUE(named(size)) << size;
        EXPECT_EQ(named(size)->role(), QAccessible::Button) << size;
    }
    press(named("170 procent"));
    EXPECT_TRUE(qttest::waitFor([&] { return device_->pageTextScale() == 1.7; }, 2000));
}

}  // namespace
