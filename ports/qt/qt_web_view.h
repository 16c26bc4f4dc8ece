#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_view.h"
#include "ports/qt/native_view.h"
#include "ports/qt/qt_http.h"

namespace qtport {

// The initial-scale of a viewport element's content ("width=device-width, initial-scale=0.8"), or 1.
[[nodiscard]] double viewportInitialScale(const QString& content);

// What a reader finds in a web view: its address, the page's title and its text as rendered.
struct PageText {
    std::string address;
    std::string title;
    std::string text;
    bool loaded = true;  // false: the page had not finished loading when it was read
};

class QtWebView;
class PageReader;
class ContentPage;

// What a web view needs of the window it shows in.
struct WebViewHost {
    EventGate gate;
    double zoom = 1;  // canvas pixels per CSS pixel: a page is laid out 320 wide, as on a phone
    // Tab past the first or last link of a page: the focus goes on to the app's controls.
    std::function<bool(QWidget& view, bool forward)> tabOut;
    std::function<void(QtWebView*)> gone;
    int discardAfterMs = 4000;  // hidden this long, a page gives back its memory
    // Ctrl+Plus (+1), Ctrl+Minus (-1) and Ctrl+0 (0) in the page: the reader asks for another text size.
    std::function<void(int step)> textKeys;
    // A page on the screen has its reader: its text can take the keyboard.
    std::function<void(QWidget& view)> pageRead;
    // No control of the app's has the keyboard: a page that had it may take it back.
    std::function<bool()> keyboardFree;
};

// The engine's view behind a QtWebView; the focus leaves a page through the app's own order.
class PageView final : public QWebEngineView {
  public:
    // `textKeys`: Ctrl+Plus (+1), Ctrl+Minus (-1) or Ctrl+0 (0) on the page.
    PageView(QWidget& parent, std::function<bool(bool forward)> tabOut,
             std::function<void(int step)> textKeys);

  protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* e) override;
    // The engine's own widget, where the mouse goes, is made with the page: dragging it scrolls.
    void childEvent(QChildEvent* e) override;

  private:
    std::function<bool(bool)> tabOut_;
    std::function<void(int)> textKeys_;
};

// A web view whose engine view exists only while it has a page to show: made when a page is first
// shown, frozen when hidden, discarded when hidden for a while, and dropped with its renderer when
// emptied. Loads given while hidden wait until it shows.
class QtWebView final : public platform::WebView, public NativeView {
  public:
    QtWebView(QWidget& window, WebViewHost host);
    ~QtWebView() override;
    QtWebView(const QtWebView&) = delete;
    QtWebView& operator=(const QtWebView&) = delete;

    void setRect(const platform::PixelRect& r) override;
    [[nodiscard]] platform::PixelRect rect() const override { return rect_; }
    void attach() override;
    void detach() override;
    [[nodiscard]] bool attached() const override { return attached_; }
    void loadUrl(const std::string& url) override;
    void loadHtml(const std::string& html) override;
    void allowFrames(std::vector<std::string> addresses) override;
    [[nodiscard]] std::string location() const override;
    [[nodiscard]] bool canGoBack() const override;
    void goBack() override;
    void setLocationChanged(std::function<void(const std::string&)> fn) override {
        onLocation_ = std::move(fn);
    }
    void setLoadComplete(std::function<void()> fn) override { onComplete_ = std::move(fn); }

    // The engine's view, or null while there is none.
    [[nodiscard]] QWidget* widget() const override { return view_; }
    [[nodiscard]] std::string describe() const override;
    // Shown on the screen now, not only attached (an article renders unseen beside it first).
    [[nodiscard]] bool onScreen() const;
    // Canvas pixels per CSS pixel (the window's width / 320 times the reader's text size).
    void setZoom(double zoom);
    // Reads the page once it has loaded, or as it is after kReadWaitMs.
    void readPage(std::function<void(PageText)> done);

    static constexpr int kReadWaitMs = 15000;

  private:
    struct Load {
        bool html = false;
        QString content;  // the page, or its address
    };
    void makeView();
    [[nodiscard]] ContentPage& page() const;  // only while there is a view
    void show();
    void start(const Load& l);
    void dropView();
    void releaseFocus(bool comeBack = false);
    [[nodiscard]] bool hasFocusInside() const;
    // A reader for the page now shown; it takes the keyboard when the page it replaces had it.
    void readAloud(const QString& title, const QString& text);
    void focusReader(PageReader& reader);
    void applyZoom();
    void loaded();
    void deliverReaders(bool loaded);
    void deliverPage(std::function<void(PageText)> done, bool loaded) const;
    [[nodiscard]] std::string title() const;
    [[nodiscard]] static std::string locationOf(const QUrl& url);

    QWidget& window_;
    WebViewHost host_;
    QPointer<PageView> view_;  // owned by the window (Qt parent)
    platform::PixelRect rect_;
    bool attached_ = false;
    std::optional<Load> pending_;  // given while hidden
    bool empty_ = true;            // the empty page (or none) is what was last given
    bool awaiting_ = false;        // a load was started and has not reported its end
    double htmlScale_ = 1;         // the viewport scale of the last HTML page given
    QString frameSources_;         // the sites its string pages may frame, for their policy
    double pageScale_ = 1;         // that of the page shown
    bool focusBack_ = false;       // the keyboard left the page when it went from the screen
    QTimer discard_;
    QTimer emptied_;  // reports the empty page's load that never needed an engine
    QTimer readWait_;
    std::vector<std::function<void(PageText)>> readers_;
    std::function<void(const std::string&)> onLocation_;
    std::function<void()> onComplete_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // for the engine's late answers
};

}  // namespace qtport
