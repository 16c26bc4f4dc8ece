#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWebEngineView>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/text_input.h"
#include "platform/web_view.h"
#include "ports/qt/qt_http.h"

namespace qtport {

// A native view's placement: pixels of the canvas, shown only while attached.
class NativeView {
  public:
    virtual ~NativeView() = default;
    [[nodiscard]] virtual QWidget* widget() const = 0;
    [[nodiscard]] virtual std::string describe() const = 0;  // for the tree dump
};

// The initial-scale of a viewport element's content ("width=device-width, initial-scale=0.8"), or 1.
[[nodiscard]] double viewportInitialScale(const QString& content);

class QtWebView final : public platform::WebView, public NativeView {
  public:
    QtWebView(QWidget& window, EventGate gate, std::function<void(QtWebView*)> gone);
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
    [[nodiscard]] std::string location() const override;
    [[nodiscard]] bool canGoBack() const override;
    void goBack() override;
    void setLocationChanged(std::function<void(const std::string&)> fn) override {
        onLocation_ = std::move(fn);
    }
    void setLoadComplete(std::function<void()> fn) override { onComplete_ = std::move(fn); }

    [[nodiscard]] QWidget* widget() const override { return view_; }
    [[nodiscard]] std::string describe() const override;

  private:
    [[nodiscard]] static std::string locationOf(const QUrl& url);
    QPointer<QWebEngineView> view_;  // owned by the window (Qt parent)
    EventGate gate_;
    std::function<void(QtWebView*)> gone_;
    platform::PixelRect rect_;
    bool attached_ = false;
    double htmlScale_ = 1;  // the zoom of the last HTML page given
    double pageScale_ = 1;  // the zoom of the page shown
    std::function<void(const std::string&)> onLocation_;
    std::function<void()> onComplete_;
};

class QtTextInput final : public platform::TextInput, public NativeView {
  public:
    QtTextInput(QWidget& window, bool multiline, EventGate gate, std::function<void(QtTextInput*)> gone);
    ~QtTextInput() override;
    QtTextInput(const QtTextInput&) = delete;
    QtTextInput& operator=(const QtTextInput&) = delete;

    void setRect(const platform::PixelRect& r) override;
    [[nodiscard]] platform::PixelRect rect() const override { return rect_; }
    void setFontSize(double px) override;
    void setMaxChars(int n) override;
    void setCapitalise(platform::Capitalise c) override;
    void setKeyboard(platform::Keyboard k) override;
    void setAutoCorrect(bool on) override;
    void setLocale(const std::string& locale) override;
    [[nodiscard]] std::string text() const override;
    void setText(const std::string& t) override;
    void focus() override;
    void attach() override;
    void detach() override;
    [[nodiscard]] bool attached() const override { return attached_; }
    void setKeyboardClosed(std::function<void()> fn) override { onClosed_ = std::move(fn); }
    void setAccessibleName(const std::string& name) override;
    void setAccessibleDescription(const std::string& description) override;

    [[nodiscard]] QWidget* widget() const override { return edit_; }
    [[nodiscard]] std::string describe() const override;
    // Editing ended (focus left the field or Return in a single line): the keyboard closes.
    void keyboardClosed();

  private:
    void applyHints();
    void clampMultiline();
    bool multiline_;
    QPointer<QWidget> edit_;  // a QLineEdit or a QPlainTextEdit, owned by the window
    EventGate gate_;
    std::function<void(QtTextInput*)> gone_;
    platform::PixelRect rect_;
    int maxChars_ = 0;
    platform::Capitalise capitalise_ = platform::Capitalise::None;
    platform::Keyboard keyboard_ = platform::Keyboard::Text;
    bool autoCorrect_ = false;
    bool attached_ = false;
    std::function<void()> onClosed_;
};

}  // namespace qtport
