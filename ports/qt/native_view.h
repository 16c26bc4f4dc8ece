#pragma once

#include <QRect>
#include <QWidget>
#include <string>

#include "platform/web_view.h"

namespace qtport {

// A native view's placement: pixels of the canvas, shown only while attached.
class NativeView {
  public:
    virtual ~NativeView() = default;
    [[nodiscard]] virtual QWidget* widget() const = 0;
    [[nodiscard]] virtual std::string describe() const = 0;  // for the tree dump
};

[[nodiscard]] QRect toQRect(const platform::PixelRect& r);
// "x,y wxh", as the tree dump writes a rectangle.
[[nodiscard]] std::string rectText(const platform::PixelRect& r);

}  // namespace qtport
