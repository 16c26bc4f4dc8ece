// What a feed puts in a page the app builds stays content: on the real engine and a real display.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <cstdio>
#include <utility>

#include "modules/weather_page.h"
#include "news/article_page.h"
#include "ports/qt/qt_web_view.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::waitFor;

bool seenPath(const qttest::LoopbackServer& server, const std::string& path) {
    for (const auto& r : server.seen())
        if (r.path == path) return true;
    return false;
}

class ContentPolicyTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device = qttest::makeDevice(dir);
    qttest::LoopbackServer server;
    std::unique_ptr<platform::WebView> view = device->createWebView();
    int completes = 0;

    void SetUp() override {
        device->show();
        view->setLoadComplete([this] { ++completes; });
        view->setRect({0, 0, 320, 400});
        view->attach();
    }
    bool seen(const std::string& path) const { return seenPath(server, path); }
    qtport::PageText read() {
        std::optional<qtport::PageText> page;
        static_cast<qtport::QtWebView&>(*view).readPage([&](qtport::PageText p) { page = std::move(p); });
        EXPECT_TRUE(waitFor([&] { return page.has_value(); }, 20000));
        return page.value_or(qtport::PageText{});
    }
    // Loads an article with this body and waits for it and for the picture after the body.
    void loadArticle(const std::string& name, const std::string& body) {
        const int before = completes;
        const std::string last = "/beeld/na-" + name + ".png";
        view->loadHtml(news::buildArticlePage(
            {"Strandnieuws", "23-12-2026 09:05", server.url("/beeld/" + name + ".png"),
             "<p>Eerste alinea.</p>" + body + "<p>Laatste alinea.<img src=\"" + server.url(last) + "\"></p>"},
            false));
        ASSERT_TRUE(waitFor([&] { return completes > before && seen(last); }, 20000)) << name;
    }
};

// Each body tries to run something or to reach an address under /uit/; the page's pictures still load.
TEST_F(ContentPolicyTest, FeedBodiesRunNoScriptAndReachNoAddress) {
    const std::string out = server.url("/uit/");
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"script", "<script>document.title='gehackt';document.body.append('gehackt')</script>"},
        {"onerror", "<img src=\"" + server.url("/kapot.png") + "\" onerror=\"document.title='gehackt'\">"},
        {"onload",
         "<svg onload=\"document.title='gehackt'\"></svg><body onload=\"document.title='gehackt'\">"},
        {"iframe", "<iframe src=\"" + out + "frame\"></iframe>"},
        {"fetch", "<script>fetch('" + out + "fetch')</script>"},
        {"xhr", "<script>var x=new XMLHttpRequest();x.open('GET','" + out + "xhr');x.send()</script>"},
        {"form", "<form id=\"f\" method=\"post\" action=\"" + out +
                     "form\"><input name=\"a\" value=\"b\" autofocus onfocus=\"this.form.submit()\"></form>"
                     "<script>document.getElementById('f').submit()</script>"},
        {"object", "<object data=\"" + out + "object\"></object><embed src=\"" + out + "embed\">"},
        {"prefetch", "<link rel=\"prefetch\" href=\"" + out + "prefetch\">"},
        {"javascript-frame", "<iframe src=\"javascript:parent.document.title='gehackt'\"></iframe>"},
        {"own-policy",
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src * 'unsafe-inline'\">"
         "<script>document.title='gehackt';fetch('" +
             out + "own-policy')</script>"},
        {"base", "<base href=\"" + out + "\"><a href=\"basis\">x</a><img src=\"basis.png\">"},
    };
    for (const auto& c : cases) {
        loadArticle(c.name, c.body);
        const qtport::PageText page = read();
        EXPECT_EQ(page.title, "Strandnieuws") << c.name;
        EXPECT_EQ(page.text.find("gehackt"), std::string::npos) << c.name;
        EXPECT_NE(page.text.find("Laatste alinea."), std::string::npos) << c.name << ": " << page.text;
        EXPECT_EQ(view->location(), platform::WebView::kHtmlLocation) << c.name;
        EXPECT_TRUE(seen("/beeld/" + std::string(c.name) + ".png")) << c.name << ": the article's picture";
    }
    // One more page gives the last body's requests their time to show.
    loadArticle("einde", "");
    for (const auto& r : server.seen()) EXPECT_NE(r.path.rfind("/uit/", 0), 0u) << r.path;
}

// A link out of an article opens its address, and the page there runs its own scripts.
TEST_F(ContentPolicyTest, ALinkOutOfAnArticleOpensAPageThatRunsItsScripts) {
    loadArticle("link", "<p><a id=\"uit\" href=\"" + server.url("/met-script") + "\">lees verder</a></p>");
    std::vector<std::string> locations;
    view->setLocationChanged([&](const std::string& l) { locations.push_back(l); });
    auto* engine = qobject_cast<QWebEngineView*>(static_cast<qtport::QtWebView&>(*view).widget());
    ASSERT_NE(engine, nullptr);
    const int shown = completes;
    engine->page()->runJavaScript("document.getElementById('uit').click()",
                                  QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(waitFor([&] { return completes > shown && engine->title() == "script liep"; }, 20000))
        << engine->title().toStdString();
    ASSERT_FALSE(locations.empty());
    EXPECT_EQ(locations.back(), server.url("/met-script"));

    // The next article shown in the same view runs none again.
    loadArticle("daarna", "<script>document.title='gehackt'</script>");
    EXPECT_EQ(read().title, "Strandnieuws");
}

// A view may frame the sites the app allows it (the weather's radar map), and those only.
TEST_F(ContentPolicyTest, AViewFramesOnlyTheSitesItAllows) {
    qttest::LoopbackServer other;
    view->allowFrames({server.url("/radar?plaats=1"), "geen adres", "mailto:x@example.org"});
    loadArticle("frames", "<iframe src=\"" + server.url("/ok") + "\"></iframe><iframe src=\"" +
                              other.url("/uit/frame") + "\"></iframe>");
    EXPECT_TRUE(waitFor([&] { return seen("/ok"); }, 20000)) << "the allowed frame did not load";
    loadArticle("einde", "");
    EXPECT_TRUE(other.seen().empty()) << other.seen().front().path;
}

// A picture that cannot be loaded takes a line at most: the first paragraph stays on the screen, in
// the article's view between the top bar and the article bar, at both screen sizes. One that loads
// is 97% of the page wide, in its own proportions.
TEST(ArticlePicture, AFailedPictureLeavesTheFirstParagraphOnScreen) {
    qttest::LoopbackServer server;
    // 40 x 30 pixels.
    const std::string picture =
        "data:image/"
        "png;base64,iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAAK0lEQVR4nO3NMQ0AAAgDsElBCtKQjgw4mvRvput"
        "ExGKxWCwWi8VisVj8N17ahxo9rJVIzAAAAABJRU5ErkJggg==";
    for (const auto& [width, height] : {std::pair{320, 480}, std::pair{480, 800}}) {
        QTemporaryDir dir;
        qtport::QtOptions o;
        o.widthPx = width;
        o.heightPx = height;
        o.dataDir = dir.path().toStdString();
        qtport::QtDevice device(o);
        device.show();
        auto view = device.createWebView();
        int completes = 0;
        view->setLoadComplete([&] { ++completes; });
        const double scale = width / 320.0;
        view->setRect({0, 66.67 * scale, static_cast<double>(width), height - (66.67 + 40) * scale});
        view->attach();
        for (const bool fails : {true, false}) {
            const int before = completes;
            view->loadHtml(news::buildArticlePage(
                {"Storm op het strand", "23-12-2026 09:05", fails ? server.url("/weg.jpg") : picture,
                 "<p>Eerste alinea van het bericht.</p><p>Tweede.</p>"},
                false));
            // The load ends once the picture has come or failed.
            ASSERT_TRUE(waitFor([&] { return completes > before; }, 20000));
            auto* engine = qobject_cast<QWebEngineView*>(static_cast<qtport::QtWebView&>(*view).widget());
            ASSERT_NE(engine, nullptr);
            // In the view's CSS pixels: where the first paragraph's text ends, the view's height, the
            // picture's size and the width of what holds it.
            const QString probe =
                "(function(){var r=document.createRange();var p=[...document.querySelectorAll('p')]"
                ".find(function(e){return e.textContent.indexOf('Eerste "
                "alinea')==0;});r.selectNodeContents(p);"
                "var b=r.getBoundingClientRect(),i=document.images[0].getBoundingClientRect();"
                "return "
                "[b.bottom,innerHeight,i.width,i.height,document.images[0].parentElement.clientWidth].join(' "
                "');})()";
            std::string answer;
            bool done = false;
            engine->page()->runJavaScript(probe, QWebEngineScript::ApplicationWorld, [&](const QVariant& r) {
                answer = r.toString().toStdString();
                done = true;
            });
            ASSERT_TRUE(waitFor([&] { return done; }, 5000));
            double bottom = 0, inner = 0, picW = 0, picH = 0, bodyW = 0;
            ASSERT_EQ(
                std::sscanf(answer.c_str(), "%lf %lf %lf %lf %lf", &bottom, &inner, &picW, &picH, &bodyW), 5)
                << answer;
            const std::string what = std::to_string(width) + "x" + std::to_string(height) +
                                     (fails ? " failed: " : " loaded: ") + answer;
            EXPECT_NEAR(picW, 0.97 * bodyW, 1) << what;
            if (fails) {
                EXPECT_LT(bottom, inner) << what;
                EXPECT_LT(picH, 30) << what;  // a line
            } else {
                EXPECT_NEAR(picH, picW * 30 / 40, 1) << what;
            }
        }
    }
}

// The forecast's own paragraphs keep the page's font, at both sizes of text.
TEST_F(ContentPolicyTest, AForecastInParagraphsKeepsThePagesFont) {
    for (const bool ios : {false, true}) {
        const int before = completes;
        view->loadHtml(
            modules::buildWeatherPage("<title>Het weer</title>",
                                      {"09:00", "Zon <p>en</p> wolken",
                                       "Eerst <b>droog</b>.<p>Later regen.</p><p>Dan <i>zon</i>.</p>Avond"},
                                      "", "", ios));
        ASSERT_TRUE(waitFor([&] { return completes > before; }, 20000));
        auto* engine = qobject_cast<QWebEngineView*>(static_cast<qtport::QtWebView&>(*view).widget());
        ASSERT_NE(engine, nullptr);
        // Each piece of text with the font it is drawn in.
        std::string fonts;
        bool done = false;
        engine->page()->runJavaScript(
            "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT),o=[],n;"
            "while((n=w.nextNode()))if(n.data.trim())o.push(n.data.trim()+'='+getComputedStyle(n."
            "parentElement)"
            ".fontFamily);return o.join('|');})()",
            QWebEngineScript::ApplicationWorld, [&](const QVariant& r) {
                fonts = r.toString().toStdString();
                done = true;
            });
        ASSERT_TRUE(waitFor([&] { return done; }, 5000));
        EXPECT_NE(fonts.find("Later regen.="), std::string::npos) << fonts;
        std::size_t pieces = 0;
        for (std::size_t at = 0; at < fonts.size();) {
            const auto end = std::min(fonts.find('|', at), fonts.size());
            const std::string piece = fonts.substr(at, end - at);
            EXPECT_NE(piece.find("=arial"), std::string::npos) << (ios ? "ios: " : "and: ") << piece;
            ++pieces;
            at = end + 1;
        }
        EXPECT_EQ(pieces, 12u) << fonts;
    }
}

}  // namespace
