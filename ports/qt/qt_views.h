/*
 * Declares the app's text field, a platform::TextInput backed by a real Qt widget that lies over
 * the window. Position, limits and hints are kept here as well as in the widget, so they can be
 * combined or applied again when the field is attached.
 */
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/text_input.h"
#include "ports/qt/qt_http.h"
#include "ports/qt/qt_web_view.h"

namespace qtport {

class QtTextInput final : public platform::TextInput, public NativeView {
  public:
    QtTextInput(QWidget& window, bool multiline, EventGate gate, std::function<void(QtTextInput*)> gone);
    ~QtTextInput() override;
    // Not copyable: the widget's signal handlers and gone_ refer to this very object.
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

    // Null once the window has deleted the widget, which can happen before this object goes.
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
    // Called first in the destructor, with this object still whole.
    std::function<void(QtTextInput*)> gone_;
    // Kept while detached; attach() gives it to the widget again.
    platform::PixelRect rect_;
    // 0 means no limit.
    int maxChars_ = 0;
    platform::Capitalise capitalise_ = platform::Capitalise::None;
    platform::Keyboard keyboard_ = platform::Keyboard::Text;
    bool autoCorrect_ = false;
    // While false, a loss of focus is not reported and focus() does nothing.
    bool attached_ = false;
    std::function<void()> onClosed_;
};

}  // namespace qtport
