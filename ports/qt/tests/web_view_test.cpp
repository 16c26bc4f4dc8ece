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

}  // namespace
