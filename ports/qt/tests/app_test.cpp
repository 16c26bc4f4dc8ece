#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include <sqlite3.h>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "ports/qt/secret_store.h"
#include "ports/qt/tests/support.h"

namespace {

struct Run {
    int exitCode = -1;
    std::string errors;
};

// A loopback port that takes connections and never answers (nothing reads them while the test
// waits for the app), so the app's requests wait and what it shows first stays on the screen,
// whatever runs on the demo server's port.
class SilentServer {
  public:
    SilentServer() { server_.listen(QHostAddress::LocalHost, 0); }
    [[nodiscard]] QString base() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }

  private:
    QTcpServer server_;
};

// Where the app draws: offscreen, or in a real X display (a fresh Xvfb without a window manager),
// where windows, web views and the focus behave as on a desktop.
enum class Display { offscreen, xvfb };

// Runs the app with a script, its store in dataDir, against the server at `base` (a silent one
// when empty); never waits longer than `limitMs`. `meanwhile` runs every 50 ms while it runs.
Run runApp(const QString& dataDir, const QString& script, const QStringList& extra = {}, QString base = {},
           Display display = Display::offscreen, const std::function<void()>& meanwhile = {},
           int limitMs = 60000) {
    SilentServer silent;
    if (base.isEmpty()) base = silent.base();
    QFile settings(dataDir + "/settings.ini");
    if (!settings.open(QIODevice::WriteOnly)) return {};
    settings.write(("serverurl1 = " + base + "\nserverurl2 = " + base + "\nsavenurl = " + base +
                    "\nfeedscript = " + base + "site/rss.php\nshareurl = " + base +
                    "sharer/sharer.php\ntweeturl = " + base + "intent/tweet\n" +
                    // The weather and the tweet pages on the same server, as the demo's settings have them.
                    "weatherapi = " + base.chopped(1) +
                    "\nweatherkey = zdvdemo0123456789abcdefg\nradarfeedurl = " + base +
                    "buienradar/\nbuienradarhome = " + base + "buienradar/over\nradarurl = " + base +
                    "buienradar/lokalebuienradar.aspx?naam=Vevuzu\ntwitterintent = " + base.chopped(1) + "\n")
                       .toUtf8());
    settings.close();
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", display == Display::xvfb ? "xcb" : "offscreen");
    // The sanitized app carries the web engine's allowances itself (ports/qt/sanitizer_allowances.cpp).
    // In a real X display, the GL driver is unloaded at exit with blocks of its own
    // still held, which no stack can name; the offscreen runs keep the leak check on our code.
    if (display == Display::xvfb) env.insert("ASAN_OPTIONS", "new_delete_type_mismatch=0:detect_leaks=0");
    env.insert("ZDV_DATA_DIR", dataDir);
    p.setProcessEnvironment(env);
    QFile f(dataDir + "/script.txt");
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(script.toUtf8());
    f.close();
    const QStringList args = QStringList{"--script", f.fileName(), "--settings", settings.fileName()} + extra;
    if (display == Display::xvfb)
        p.start("xvfb-run", QStringList{"-a", ZDV_APP_BIN} + args);
    else
        p.start(ZDV_APP_BIN, args);
    QElapsedTimer running;
    running.start();
    while (!p.waitForFinished(meanwhile ? 50 : limitMs)) {
        if (running.elapsed() > limitMs) {
            p.kill();
            p.waitForFinished();
            return {-1, "the app did not end"};
        }
        if (meanwhile) meanwhile();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Screen {
    const char* size;
    int width;
    int height;
    const char* scale;
};

class Splash : public ::testing::TestWithParam<Screen> {};

TEST_P(Splash, ShowsInTheShotAndTheTree) {
    const auto s = GetParam();
    QTemporaryDir dir;
    const QString shot = dir.filePath("splash.png"), tree = dir.filePath("tree.txt");
    const auto run =
        runApp(dir.path(), "wait 1200\nshot " + shot + "\ntree " + tree + "\nquit\n", {"--screen", s.size});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const QImage img(shot);
    ASSERT_EQ(img.size(), QSize(s.width, s.height));
    // The splash is paper blue behind the white wordmark.
    EXPECT_EQ(img.pixelColor(s.width / 10, s.height / 10), QColor(0x0E, 0x4D, 0x7A));
    int white = 0;
    for (int x = 0; x < s.width; ++x)
        white += img.pixelColor(x, static_cast<int>(s.height * 0.42)) == Qt::white;
    EXPECT_GT(white, s.width / 20) << "no wordmark across the middle";

    const QString text = readText(tree);
    EXPECT_TRUE(text.startsWith("scherm 0\n")) << text.toStdString();
    const QString root =
        s.scale == std::string("1") ? "appbasis 0,0\n" : QString("appbasis 0,0 scale %1x%1\n").arg(s.scale);
    EXPECT_TRUE(text.contains(root)) << text.toStdString();
    EXPECT_TRUE(text.contains("woordmerk text") && text.contains("\"De Zandvoeter\"")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("views\n")) << "no native view is shown on the splash";
}

INSTANTIATE_TEST_SUITE_P(Screens, Splash,
                         ::testing::Values(Screen{"320x480", 320, 480, "1"},
                                           Screen{"480x800", 480, 800, "1.5"},
                                           Screen{"640x960", 640, 960, "2"}),
                         [](const auto& info) { return std::to_string(info.param.width); });

TEST(App, DeviceIdentifierSurvivesARestart) {
    QTemporaryDir dir;
    ASSERT_EQ(runApp(dir.path(), "wait 100\nquit\n").exitCode, 0);
    const auto first = qtport::SecretStore(dir.path().toStdString()).get("AppGUID");
    ASSERT_TRUE(first);
    // Kept as an AMF 3 string: marker, length, then the 36 characters.
    EXPECT_EQ(first->substr(0, 2), "\x06\x49");
    EXPECT_EQ(first->size(), 38u);
    ASSERT_EQ(runApp(dir.path(), "wait 100\nquit\n").exitCode, 0);
    EXPECT_EQ(qtport::SecretStore(dir.path().toStdString()).get("AppGUID"), first);
}

TEST(App, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
    const struct {
        QStringList args;
        int exitCode;
        bool usageOnStdout;
    } cases[] = {{{"--help"}, 0, true},
                 {{"-h"}, 0, true},
                 {{"--screen", "320x480", "--help"}, 0, true},
                 {{"--bogus"}, 2, false},
                 {{"--bogus", "1"}, 2, false},
                 {{"--screen"}, 2, false}};
    for (const auto& c : cases) {
        QProcess p;
        p.start(ZDV_APP_BIN, c.args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(out.startsWith("usage: zandvoeter"), c.usageOnStdout) << out.toStdString();
        if (!c.usageOnStdout) {
            EXPECT_TRUE(err.contains("usage: zandvoeter")) << err.toStdString();
        }
    }
}

TEST(App, RefusesBadScriptsAndOptions) {
    QTemporaryDir dir;
    EXPECT_EQ(runApp(dir.path(), "tap 10\n").exitCode, 2);
    EXPECT_EQ(runApp(dir.path(), "quit\n", {"--platform", "win"}).exitCode, 2);
    EXPECT_EQ(runApp(dir.path(), "quit\n", {"--screen", "big"}).exitCode, 2);
    const auto ios = runApp(dir.path(), "quit\n", {"--platform", "ios", "--screen", "320x480"});
    EXPECT_EQ(ios.exitCode, 0) << ios.errors;
}

#ifdef ZDV_SERVER_BIN
// The demo server on a free loopback port, stopped when the test ends.
class DemoServer : public qttest::DemoServer {
  public:
    explicit DemoServer(const QString& dataDir, const QStringList& extra = {})
        : qttest::DemoServer(ZDV_SERVER_BIN, dataDir, extra) {}
};

TEST(App, BuildsTheFrontPageFromTheDemoServer) {
    QTemporaryDir dir;
    DemoServer server(dir.filePath("server"));
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    const QString tree = dir.filePath("tree.txt");
    const auto run = runApp(dir.path(), "wait 10000\ntree " + tree + "\nquit\n", {}, server.base());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QString text = readText(tree);
    EXPECT_TRUE(text.contains("gestart true")) << text.toStdString();
    EXPECT_TRUE(text.contains("categorie_txt text 10,6 \"Algemeen\"")) << text.toStdString();
    EXPECT_GE(text.count("datumtijd_txt text"), 12) << "four blocks of three rows";
    EXPECT_TRUE(text.contains("foto picture")) << "thumbnails arrived";
}

// GETs an address as it stands; status and body. Never waits longer than 10 s.
std::pair<int, QString> fetch(const QString& address, const QByteArray& authorization = {}) {
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(10000);
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QString::fromUtf8(reply->readAll())};
}

// The text between the first `open` and the `close` after it.
QString between(const QString& text, const QString& open, const QString& close) {
    const auto start = text.indexOf(open);
    if (start < 0) return {};
    const auto end = text.indexOf(close, start + open.size());
    return end < 0 ? QString() : text.mid(start + open.size(), end - start - open.size());
}

// The share buttons of an article open the addresses the app builds (the article's link with its
// own "?"); the demo server answers them with the page of that article, as a real sharer does.
TEST(App, SharePagesLoadTheAddressesTheAppBuilds) {
    QTemporaryDir dir;
    DemoServer server(dir.filePath("server"));
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    const QString facebook = dir.filePath("facebook.txt"), twitter = dir.filePath("twitter.txt");
    // Canvas 320 x 533.33 at 480x800: the article bar's share buttons sit 20 above the bottom.
    const auto run = runApp(dir.path(),
                            "wait 9000\ntap 200 300\nwait 3000\ntap 203 513\nwait 3000\ntree " + facebook +
                                "\nback\nwait 1500\ntap 247 513\nwait 3000\ntree " + twitter + "\nquit\n",
                            {}, server.base());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const struct {
        QString tree;
        QString page;
        QString linkField;
    } cases[] = {{facebook, "sharer/sharer.php?u=", "u="}, {twitter, "intent/tweet?url=", "url="}};
    for (const auto& c : cases) {
        const QString text = readText(c.tree);
        ASSERT_TRUE(text.startsWith("scherm 9\n")) << text.toStdString();
        const QString address = between(text, "attached ", "\n");
        ASSERT_TRUE(address.startsWith(server.base() + c.page))
            << "the panel shows " << address.toStdString();
        const QString link = between(address + "&", c.linkField, "&");
        ASSERT_TRUE(link.contains("artikel.php?id=")) << address.toStdString();
        const auto [articleStatus, article] = fetch(link);
        ASSERT_EQ(articleStatus, 200) << link.toStdString();
        const QString title = between(article, "<h2>", "</h2>");
        ASSERT_FALSE(title.isEmpty());
        const auto [status, page] = fetch(address);
        EXPECT_EQ(status, 200) << address.toStdString();
        EXPECT_EQ(between(page, "<h3>", "</h3>"), title) << page.toStdString();
    }
}

// The y of the front page's list in a tree file, or NaN.
double listY(const QString& tree) {
    const auto at = tree.indexOf("scrolllijst ");
    if (at < 0) return std::nan("");
    return tree.mid(at + 12).section('\n', 0, 0).section(' ', 0, 0).section(',', 1, 1).toDouble();
}

// The first column of the first row a query of an SQLite file gives, or "<none>".
QByteArray firstValue(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    QByteArray value = "<none>";
    const auto path = file.toStdString();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value =
                QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// The same, of the demo server's database, as text.
QString storedText(const QString& dataDir, const char* sql) {
    return QString::fromUtf8(firstValue(dataDir + "/zandvoeter.sqlite", sql));
}

// A portrait photo, red above and blue below, written as PNG.
bool writePhoto(const QString& path) {
    QImage photo(600, 800, QImage::Format_RGB32);
    photo.fill(QColor(14, 77, 122));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) photo.setPixelColor(x, y, QColor(214, 40, 40));
    return photo.save(path);
}

// A web view taking the focus inside the window is no trip to the background: back on the front
// page after the category choice (a web page), the app is still in front and a drag scrolls.
TEST(App, StaysInFrontWhileAWebViewHasBeenUsed) {
    QTemporaryDir dir;
    DemoServer server(dir.filePath("server"));
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    const QString before = dir.filePath("before.txt"), after = dir.filePath("after.txt");
    const auto run = runApp(dir.path(),
                            "wait 9000\ntap 258 33\nwait 2500\ntap 178 33\nwait 2000\ntree " + before +
                                "\ndrag 160 420 160 150 300\nwait 1500\ntree " + after + "\nquit\n",
                            {}, server.base(), Display::xvfb);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QString first = readText(before), second = readText(after);
    ASSERT_TRUE(first.startsWith("scherm 0\n")) << first.toStdString();
    ASSERT_TRUE(first.contains("gestart true")) << first.toStdString();
    EXPECT_LT(listY(second), listY(first) - 100) << "the drag did not move the list\n"
                                                 << second.toStdString();
    EXPECT_EQ(storedText(dir.filePath("server"), "SELECT COUNT(*) FROM stats WHERE kind = 'sluiten'"), "0");
}
// A reader sends a tip with a photo, turned a quarter, from the menu through the four steps; the
// server keeps the tip with its illustration and both pictures, and the editors see it.
TEST(App, SendsATipWithAPhotoToTheDemoServer) {
    QTemporaryDir dir;
    {
        QFile ini(dir.filePath("server.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("editor_password=duinroos-7\n");
    }
    DemoServer server(dir.filePath("server"), {"--settings", dir.filePath("server.ini")});
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    const QString picture = dir.filePath("foto.png"), tree = dir.filePath("tree.txt");
    ASSERT_TRUE(writePhoto(picture));
    // Canvas units at 480x800: the menu button, the tip tile, the next button in the title bar, the
    // photo box, the rotate button, the two mention boxes and the send button.
    const auto run =
        runApp(dir.path(),
               "wait 9000\ntap 298 33\nwait 3000\ntap 84 158\nwait 1200\n"
               "type Boom over het fietspad \U0001F333\ntap 160 190\ntype Bij de rotonde aan de Zeeweg.\n"
               "tap 273 20\nwait 500\npick " +
                   picture +
                   "\ntap 100 70\nwait 800\ntap 187 341\nwait 300\ntap 273 20\nwait 300\n"
                   "tap 100 68\nwait 200\ntype Marieke de Wit\ntap 100 163\nwait 200\n"
                   "type marieke@vevuzu.nl\ntap 273 20\nwait 300\ntap 160 276\nwait 4000\ntree " +
                   tree + "\nquit\n",
               {}, server.base());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QString text = readText(tree);
    EXPECT_TRUE(text.contains("\"Bedankt! We hebben je tip ontvangen.\"")) << text.toStdString();

    const QString data = dir.filePath("server");
    // The emoji kept whole, from the field through the request to the server.
    const QString illu =
        storedText(data, "SELECT illu FROM tips WHERE titel = 'Boom over het fietspad \U0001F333'");
    EXPECT_EQ(illu, storedText(data, "SELECT MAX(id) FROM illustrations"));
    EXPECT_EQ(storedText(data, "SELECT tipnaam || ' ' || tipemail FROM tips"),
              "Marieke de Wit marieke@vevuzu.nl");
    const QImage small(data + "/ill/img_" + illu + "k_.jpg"), large(data + "/ill/img_" + illu + "g_.jpg");
    EXPECT_EQ(small.size(), QSize(100, 100));
    ASSERT_EQ(large.size(), QSize(480, 270));
    // Turned a quarter clockwise: the photo's red top is now on the right.
    EXPECT_GT(large.pixelColor(460, 135).red(), large.pixelColor(460, 135).blue());
    EXPECT_GT(large.pixelColor(20, 135).blue(), large.pixelColor(20, 135).red());

    const auto [status, page] =
        fetch(server.base() + "redactie", "Basic " + QByteArray("redactie:duinroos-7").toBase64());
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(page.contains(QStringLiteral("<b>Boom over het fietspad \U0001F333</b>")))
        << page.toStdString();
    // The photo is the editors' until they publish the tip.
    EXPECT_TRUE(page.contains("redactie/foto/img_" + illu + "k_.jpg")) << page.toStdString();
    EXPECT_EQ(fetch(server.base() + "cnt/ill/img_" + illu + "k_.jpg").first, 404);
}

// Turning the phone in a script feeds the accelerometer: the big slider over the front page, the
// front page again upright, and the enlarged picture in an article that has one.
TEST(App, TurningOpensAndClosesTheLandscapeViews) {
    QTemporaryDir dir;
    DemoServer server(dir.filePath("server"));
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    const QString slider = dir.filePath("slider.txt"), upright = dir.filePath("upright.txt"),
                  picture = dir.filePath("picture.txt");
    const auto run =
        runApp(dir.path(),
               "wait 10000\nturn left\nwait 1500\ntree " + slider + "\nturn upright\nwait 800\ntree " +
                   upright + "\ntap 200 300\nwait 2500\nturn left\nwait 1500\ntree " + picture + "\nquit\n",
               {}, server.base());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QString s = readText(slider), u = readText(upright), p = readText(picture);
    EXPECT_TRUE(s.startsWith("scherm 150\n")) << s.toStdString();
    EXPECT_TRUE(s.contains("grootslider 320,0 rot 90")) << s.toStdString();
    EXPECT_TRUE(s.contains("titel_txt text")) << "the first picture's title is shown";
    EXPECT_TRUE(u.startsWith("scherm 0\n")) << u.toStdString();
    EXPECT_FALSE(u.contains("grootslider")) << u.toStdString();
    EXPECT_TRUE(p.startsWith("scherm 100\n")) << p.toStdString();
    EXPECT_TRUE(p.contains("grootpic 320,0 rot 90")) << p.toStdString();
}
// The demo server stopped and started again under the reader, in a real display: each screen
// that loads says so with "Opnieuw" while the server is down, the back key leads away, and the
// screen fills by itself once the server is back. The script writes a tree at each step; the test
// stops or starts the server as soon as the tree that asks for it is there.
TEST(App, ScreensSayWhenTheServerIsDownAndFillWhenItIsBack) {
    QTemporaryDir dir;
    DemoServer server(dir.filePath("server"));
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    auto tree = [&](const char* name) { return dir.filePath(QString(name) + ".txt"); };
    const QString script =
        "wait 9000\ntree " + tree("down1") +
        // the category Cultuur, not kept from the front page: the message, back to the choice,
        // again, then it fills
        "\ntap 258 33\nwait 1500\ntap 160 304\nwait 2500\ntree " + tree("categorie") +
        "\nback\nwait 1000\ntree " + tree("terug") + "\ntap 160 304\nwait 800\ntree " + tree("up1") +
        "\nwait 4500\ntree " + tree("gevuld") + "\ntap 178 33\nwait 1500\ntree " + tree("down2") +
        // the weather screen from the menu
        "\ntap 298 33\nwait 3000\ntap 84 250\nwait 2500\ntree " + tree("weer") + "\nwait 4500\ntree " +
        tree("weergevuld") + "\nback\nwait 1500\ntree " + tree("down3") +
        // the statement
        "\ntap 160 50\nwait 2500\ntree " + tree("stelling") + "\nwait 4500\ntree " + tree("stellinggevuld") +
        "\nback\nwait 1500\ntree " + tree("down4") +
        // the tweet wall
        "\ntap 160 330\nwait 2500\ntree " + tree("wall") + "\nwait 4500\ntree " + tree("wallgevuld") +
        "\nquit\n";
    // Which tree stops the server, which one starts it again.
    std::vector<std::pair<QString, bool>> steps{
        {tree("down1"), false}, {tree("up1"), true},      {tree("down2"), false}, {tree("weer"), true},
        {tree("down3"), false}, {tree("stelling"), true}, {tree("down4"), false}, {tree("wall"), true}};
    std::size_t next = 0;
    bool startedAgain = true;
    const auto run = runApp(
        dir.path(), script, {"--screen", "320x480"}, server.base(), Display::xvfb,
        [&] {
            if (next >= steps.size() || !QFile::exists(steps[next].first)) return;
            if (steps[next].second) {
                startedAgain = server.startAgain() && startedAgain;
            } else {
                server.stop();
            }
            ++next;
        },
        110000);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(next, steps.size());
    EXPECT_TRUE(startedAgain) << "the server did not come back on its port";

    struct Check {
        const char* tree;
        const char* scherm;
        const char* message;  // shown, or none when empty
        const char* filled;   // what shows once it is in
    };
    const Check checks[] = {
        {"categorie", "scherm 3\n", "Deze categorie kan nu niet worden geladen.", nullptr},
        {"terug", "scherm 5\n", "", nullptr},
        {"gevuld", "scherm 3\n", "", "datumtijd_txt text"},
        {"weer", "scherm 8\n", "Het weer kan nu niet worden geladen.", nullptr},
        {"weergevuld", "scherm 8\n", "", "webview "},
        {"down3", "scherm 0\n", "", nullptr},
        {"stelling", "scherm 7\n", "De tweets kunnen nu niet worden geladen.", nullptr},
        {"stellinggevuld", "scherm 7\n", "", "webview "},
        {"down4", "scherm 0\n", "", nullptr},
        {"wall", "", "De tweets kunnen nu niet worden geladen.", nullptr},
        {"wallgevuld", "", "", "webview "},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.tree);
        const QString t = readText(tree(c.tree));
        EXPECT_TRUE(t.startsWith(c.scherm)) << t.left(300).toStdString();
        if (*c.message) {
            EXPECT_TRUE(t.contains(QString("\"") + c.message + "\"")) << t.toStdString();
            EXPECT_TRUE(t.contains("\"Opnieuw\"")) << t.toStdString();
        } else {
            EXPECT_FALSE(t.contains("laadfout")) << t.toStdString();
        }
        if (c.filled) {
            EXPECT_TRUE(t.contains(c.filled)) << t.toStdString();
        }
        EXPECT_TRUE(t.contains("ladernu false")) << "no ring left turning";
    }
}
// The number after `name ` in a stats file, -1 when it is not there.
long long statValue(const QString& stats, const QString& name) {
    const auto at = stats.indexOf(name + " ");
    return at < 0 ? -1 : stats.mid(at + name.size() + 1).section('\n', 0, 0).toLongLong();
}

// Share of the pixels in rect that are clearly coloured (a photo), not white, grey or black text.
double colouredShare(const QImage& img, const QRect& rect) {
    long coloured = 0;
    long all = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < img.height(); y += 2) {
        for (int x = rect.left(); x <= rect.right() && x < img.width(); x += 2) {
            ++all;
            if (img.pixelColor(x, y).hsvSaturationF() > 0.25 && img.pixelColor(x, y).valueF() > 0.15)
                ++coloured;
        }
    }
    return all ? static_cast<double>(coloured) / all : 0;
}

// A start with the demo server, then one without it, in a real display: the front page comes
// from what the device kept, with its note; an article opens with its text and picture, a list
// read before opens, the menu's tweet wall shows the tweets read before, a tip with a photo is kept; then the
// server is back and the note goes without a new start. The next start sends the kept tip with its photo,
// once.
TEST(App, ReadsTheKeptPaperWithoutTheServerAndRefreshesWhenItIsBack) {
    QTemporaryDir dir;
    auto file = [&](const char* name) { return dir.filePath(name); };
    // The server's content with an edition of its own, which is changed while it is away.
    ASSERT_TRUE(QDir().mkpath(file("content")));
    for (const auto& entry : QDir(ZDV_CONTENT_DIR).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString to = file("content") + "/" + entry.fileName();
        ASSERT_TRUE(entry.fileName() == "edition.xml" ? QFile::copy(entry.filePath(), to)
                                                      : QFile::link(entry.filePath(), to));
    }
    DemoServer server(file("server"), {"--content", file("content")});
    ASSERT_FALSE(server.base().isEmpty()) << "the demo server did not start";
    const QString cultuur = "Toneelclub speelt klucht over badgasten";
    // The menu opened for the first time in the run turns its lower page as a hint; the tweet
    // wall's tile takes a tap once the page is back. The wall is in once its page has its title.
    const QString toWall =
        "tap 298 33\nuntil lijnen\nuntil ! lijnen\ntap 100 333\nuntil title \"Twitter in Vevuzu\"\n";
    const auto first =
        runApp(dir.path(),
               "until compleet true\nstats " + file("first.txt") +
                   "\ntap 258 33\nuntil scherm 5\ntap 160 304\nuntil " + cultuur + "\nuntil compleet true\n" +
                   toWall + "page " + file("wall1.txt") + "\nquit\n",
               {}, server.base(), Display::xvfb);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    server.stop();
    ASSERT_TRUE(writePhoto(file("foto.png")));

    // Canvas units at 480x800: the menu button, the tip tile, the text, the next button in the
    // title bar, the photo box and the send button.
    const QString tipSteps = "tap 298 33\nuntil pijl_mc 298,47 rot 180\ntap 84 158\nuntil textarea\n";
    const QString toSend = "tap 273 20\nuntil scherm 202\ntap 273 20\nuntil scherm 203\ntap 160 276\n";
    const QString keptTip =
        tipSteps +
        "type Duinbrand bij paal 68\ntap 160 190\ntype Rook boven de duinen.\n"
        "tap 273 20\nuntil scherm 201\npick " +
        file("foto.png") + "\ntap 100 70\nuntil draai_btn\n" + toSend +
        "until Je tip kon niet worden verstuurd\ntree " + file("tip.txt") +
        "\nback\nuntil scherm 202\nback\nuntil scherm 201\nback\nuntil scherm 200\nback\n";
    const QString script =
        "until Offline - bijgewerkt\nuntil compleet true\nstats " + file("offline.txt") + "\ntree " +
        file("front.txt") + "\ntap 200 300\nuntil scherm 1\nuntil berichtbezig false\npage " +
        file("article.txt") + "\nshot " + file("article.png") +
        "\nback\nuntil scherm 0\nuntil berichtbezig false\ntap 258 33\nuntil scherm 5\ntap 160 304\nuntil " +
        cultuur + "\ntree " + file("list.txt") + "\nback\nuntil scherm 5\nback\nuntil scherm 0\n" + toWall +
        "page " + file("wall2.txt") +
        "\nback\nuntil ! Widget\nback\nuntil menuNeer false\nuntil ! pijl_mc 298,47 rot 180\n" + keptTip +
        "until scherm 0\ntree " + file("again.txt") +
        "\nuntil ! Offline - bijgewerkt\nuntil compleet true\nuntil Open Nieuwstip in het menu\ntree " +
        file("back.txt") + "\nquit\n";
    bool startedAgain = false;
    const auto second = runApp(
        dir.path(), script, {}, server.base(), Display::xvfb,
        [&] {
            if (startedAgain || !QFile::exists(file("again.txt"))) return;
            // Back with the next edition: one front-page banner fewer.
            QString edition = readText(file("content/edition.xml"));
            edition.replace("<ad number=\"203\" banner=\"img/ban-makelaar.png\" advertiser=\"4\"/>", "")
                .replace("<empty/>\n    </front>", "</front>");
            QFile out(file("content/edition.xml"));
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(edition.toUtf8());
            out.close();
            startedAgain = server.startAgain();
        },
        90000);
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(startedAgain) << "the server did not come back on its port";

    // Within 8 s of the start, the whole front page with the note over it.
    const QString offline = readText(file("offline.txt"));
    const auto frontMs = statValue(offline, "front_page_ms");
    std::printf("offline start: front page complete after %lld ms; online start: %lld ms\n", frontMs,
                statValue(readText(file("first.txt")), "front_page_ms"));
    EXPECT_GT(frontMs, 0);
    EXPECT_LT(frontMs, 8000);
    const QString front = readText(file("front.txt"));
    EXPECT_TRUE(front.contains("\"Offline - bijgewerkt ")) << front.toStdString();
    EXPECT_FALSE(front.contains("Er kan momenteel geen verbinding")) << front.toStdString();
    EXPECT_GE(front.count("datumtijd_txt text"), 12) << "four blocks of three rows";
    EXPECT_TRUE(front.contains("foto picture")) << "thumbnails from the device's cache";

    const QString article = readText(file("article.txt"));
    EXPECT_TRUE(article.contains("page ")) << article.toStdString();
    EXPECT_GT(article.section("  text\n", 1).count('\n'), 2)
        << "a title, a date and the text: " << article.toStdString();
    const QImage shot(file("article.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(colouredShare(shot, QRect(0, shot.height() / 6, shot.width(), shot.height() / 3)), 0.2)
        << "the article's picture shows";

    // The tweet wall read online, from the kept list, with the note at its top.
    const QString wallOnline = readText(file("wall1.txt"));
    const QString wallOffline = readText(file("wall2.txt"));
    const QString note = "\n    Offline - bijgewerkt ";
    ASSERT_TRUE(wallOffline.contains(note)) << wallOffline.toStdString();
    QString withoutNote = wallOffline;
    const auto at = wallOffline.indexOf(note);
    withoutNote.remove(at, wallOffline.indexOf('\n', at + 1) - at);
    EXPECT_GE(wallOnline.count('\n'), 6) << wallOnline.toStdString();
    EXPECT_EQ(withoutNote, wallOnline);

    EXPECT_TRUE(readText(file("list.txt")).startsWith("scherm 3\n"));
    EXPECT_TRUE(readText(file("list.txt")).contains(cultuur));
    const QString back = readText(file("back.txt"));
    EXPECT_TRUE(back.startsWith("scherm 0\n")) << back.left(200).toStdString();
    EXPECT_FALSE(back.contains("Offline - bijgewerkt")) << back.toStdString();
    EXPECT_GE(back.count("datumtijd_txt text"), 12);
    // The edition the server came back with is in force: two banners on the front page where the
    // kept one had three.
    EXPECT_EQ(front.count("\n          BHad "), 3) << front.toStdString();
    EXPECT_EQ(back.count("\n          BHad "), 2) << back.toStdString();
    EXPECT_TRUE(
        back.contains("\"Je tip is nog niet verstuurd. Open Nieuwstip in het menu om hem alsnog te "
                      "versturen.\""))
        << back.toStdString();
    EXPECT_TRUE(
        readText(file("tip.txt")).contains("\"Je tip kon niet worden verstuurd. Controleer je verbinding"));
    const QString kept = file("kept-copies.sqlite");
    const QByteArray keptLarge = firstValue(kept, "SELECT bytes FROM copies WHERE key = 'tip/bewaard/g'");
    EXPECT_EQ(
        firstValue(kept, "SELECT length(bytes) FROM copies WHERE key = 'tip/bewaard/foto'").toLongLong(),
        QFile(file("foto.png")).size());

    // The next start: the list opened offline was reported once it could be, and only once (one
    // report a start); the kept tip comes back with its photo and goes.
    const auto third =
        runApp(dir.path(),
               "until compleet true\n" + tipSteps + "until is nog niet verstuurd\ntap 273 20\n" +
                   "until draai_btn\ntree " + file("photo.txt") + "\n" + toSend +
                   "until Bedankt! We hebben je tip ontvangen.\nquit\n",
               {}, server.base(), Display::xvfb);
    EXPECT_EQ(third.exitCode, 0) << third.errors;
    const QString data = dir.filePath("server");
    EXPECT_EQ(storedText(data, "SELECT COUNT(*) FROM stats WHERE kind = 'categorie'"), "2");
    EXPECT_TRUE(readText(file("photo.txt")).contains("vinkje")) << "the photo ticked";
    EXPECT_EQ(storedText(data, "SELECT COUNT(*) FROM tips WHERE titel = 'Duinbrand bij paal 68'"), "1");
    EXPECT_EQ(storedText(data, "SELECT COUNT(*) FROM illustrations"), "1");
    const QString illu = storedText(data, "SELECT illu FROM tips WHERE titel = 'Duinbrand bij paal 68'");
    QFile large(data + "/ill/img_" + illu + "g_.jpg");
    ASSERT_TRUE(large.open(QIODevice::ReadOnly)) << large.fileName().toStdString();
    EXPECT_EQ(large.readAll(), keptLarge) << "the picture kept offline, byte for byte";
    EXPECT_TRUE(QFile::exists(data + "/ill/img_" + illu + "k_.jpg"));
    EXPECT_EQ(firstValue(kept, "SELECT COUNT(*) FROM copies WHERE key LIKE 'tip/%'"), "0");
}
#endif

}  // namespace
