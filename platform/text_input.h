#pragma once

#include <functional>
#include <string>

#include "platform/web_view.h"

namespace platform {

enum class Keyboard { Text, Email, Number, Phone };
enum class Capitalise { None, Words, Sentences };

// A native text-entry field placed in pixels above the canvas.
class TextInput {
  public:
    virtual ~TextInput() = default;
    virtual void setRect(const PixelRect& r) = 0;
    [[nodiscard]] virtual PixelRect rect() const = 0;
    virtual void setFontSize(double px) = 0;
    virtual void setMaxChars(int n) = 0;
    virtual void setCapitalise(Capitalise c) = 0;
    virtual void setKeyboard(Keyboard k) = 0;
    virtual void setAutoCorrect(bool on) = 0;
    // The language of the keyboard's suggestions, e.g. "nl_NL".
    virtual void setLocale(const std::string& locale) = 0;
    [[nodiscard]] virtual std::string text() const = 0;
    virtual void setText(const std::string& t) = 0;
    virtual void focus() = 0;
    virtual void attach() = 0;
    virtual void detach() = 0;
    [[nodiscard]] virtual bool attached() const = 0;
    virtual void setKeyboardClosed(std::function<void()> fn) = 0;
    // What a screen reader calls the field (its label), and what it reads after that name (what the
    // field is missing; empty: nothing).
    virtual void setAccessibleName(const std::string& name) = 0;
    virtual void setAccessibleDescription(const std::string& description) = 0;
};

}  // namespace platform
