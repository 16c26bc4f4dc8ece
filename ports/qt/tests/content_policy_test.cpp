// What a feed puts in a page the app builds stays content: on the real engine and a real display.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "news/article_page.h"
#include "ports/qt/qt_web_view.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::waitFor;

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
    bool seen(const std::string& path) const {
        for (const auto& r : server.seen())
            if (r.path == path) return true;
        return false;
    }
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

}  // namespace
