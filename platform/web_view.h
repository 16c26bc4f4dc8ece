#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct PixelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// An embedded web view, drawn above everything else while attached.
class WebView {
  public:
    virtual ~WebView() = default;
    virtual void setRect(const PixelRect& r) = 0;
    [[nodiscard]] virtual PixelRect rect() const = 0;
    virtual void attach() = 0;
    virtual void detach() = 0;
    [[nodiscard]] virtual bool attached() const = 0;
    virtual void loadUrl(const std::string& url) = 0;
    // Pages loaded from a string report kHtmlLocation as their location. They run no script and
    // load pictures and styles only; no frame but of the addresses allowFrames gives.
    virtual void loadHtml(const std::string& html) = 0;
    // The addresses whose sites this view's string pages may show in a frame: the app's own frames,
    // never their content's.
    virtual void allowFrames(std::vector<std::string> addresses) = 0;
    [[nodiscard]] virtual std::string location() const = 0;
    [[nodiscard]] virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual void setLocationChanged(std::function<void(const std::string&)> fn) = 0;
    virtual void setLoadComplete(std::function<void()> fn) = 0;

    static constexpr const char* kHtmlLocation = "about:blank";
};

}  // namespace platform
