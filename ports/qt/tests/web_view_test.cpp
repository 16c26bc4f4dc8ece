#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "ports/qt/tests/support.h"

namespace {

using qttest::waitFor;

class WebViewTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device = qttest::makeDevice(dir);

    void SetUp() override { device->show(); }
    QColor pixel(int x, int y) { return device->window().grab().toImage().pixelColor(x, y); }
};

TEST_F(WebViewTest, WebViewShowsAnHtmlStringInItsRectangle) {
    auto view = device->createWebView();
    int completes = 0;
    std::vector<std::string> locations;
    view->setLoadComplete([&] { ++completes; });
    view->setLocationChanged([&](const std::string& l) { locations.push_back(l); });
    view->setRect({40, 100, 200, 150});
    view->attach();
    view->loadHtml("<html><body style='margin:0;background:#e9c46a'><h1>Vevuzu</h1></body></html>");
    ASSERT_TRUE(waitFor([&] { return completes > 0; }, 20000)) << "the page never finished loading";
    const QColor sand(0xE9, 0xC4, 0x6A);
    EXPECT_TRUE(waitFor([&] { return pixel(140, 230) == sand; }, 10000)) << "page not drawn in its rectangle";
    EXPECT_EQ(pixel(30, 90), QColor(Qt::white));    // outside: the canvas
    EXPECT_EQ(pixel(245, 255), QColor(Qt::white));  // just past the bottom right corner
    EXPECT_EQ(view->location(), platform::WebView::kHtmlLocation);
    ASSERT_FALSE(locations.empty());
    EXPECT_EQ(locations.back(), platform::WebView::kHtmlLocation);
    ASSERT_EQ(device->nativeViews().size(), 1u);
    EXPECT_EQ(device->nativeViews()[0], "webview 40,100 200x150 attached about:blank");

    view->detach();
    EXPECT_TRUE(waitFor([&] { return pixel(140, 230) == QColor(Qt::white); }, 5000));
    EXPECT_TRUE(device->nativeViews().empty());
}

// The page's viewport scale is the view's zoom, as on a phone: a block 200 CSS pixels wide covers
// 200 pixels at initial-scale 1 and 100 at 0.5.
TEST_F(WebViewTest, HonoursThePagesInitialScale) {
    const struct {
        const char* viewport;
        bool coversFrom100To200;
    } cases[] = {{"", true},
                 {"<meta name='viewport' content='width=device-width, initial-scale=1.0'>", true},
                 {"<meta name='viewport' content='width=device-width, initial-scale=0.5'>", false}};
    const QColor sand(0xE9, 0xC4, 0x6A);
    for (const auto& c : cases) {
        auto view = device->createWebView();
        int completes = 0;
        view->setLoadComplete([&] { ++completes; });
        view->setRect({0, 0, 300, 200});
        view->attach();
        view->loadHtml(
            std::string("<html><head>") + c.viewport +
            "</head><body style='margin:0'><div style='width:200px;height:100px;background:#e9c46a'>"
            "</div></body></html>");
        ASSERT_TRUE(waitFor([&] { return completes > 0; }, 20000)) << c.viewport;
        ASSERT_TRUE(waitFor([&] { return pixel(20, 20) == sand; }, 10000)) << c.viewport;
        EXPECT_TRUE(waitFor([&] { return (pixel(150, 20) == sand) == c.coversFrom100To200; }, 5000))
            << c.viewport;
    }
}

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
