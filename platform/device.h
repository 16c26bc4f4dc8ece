#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http.h"
#include "platform/image_codec.h"
#include "platform/kept_copies.h"
#include "platform/store.h"
#include "platform/text_input.h"
#include "platform/web_view.h"
#include "stage/stage.h"

namespace platform {

struct LocalDateTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class PhotoPicker {
  public:
    virtual ~PhotoPicker() = default;
    // Whether this device can browse its photos at all.
    [[nodiscard]] virtual bool available() const = 0;
    // Calls back with the picked file's bytes, or nullopt when the reader cancels.
    virtual void pick(std::function<void(std::optional<std::string>)> done) = 0;
};

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
};

class Accelerometer {
  public:
    virtual ~Accelerometer() = default;
    virtual void setListener(std::function<void(const Acceleration&)> fn) = 0;
};

enum class SystemKey { Back, Menu, Search };

// What the device gives the app. The port owns all of it; the app holds the reference.
class Device {
  public:
    virtual ~Device() = default;

    [[nodiscard]] virtual stage::Stage& stage() = 0;
    [[nodiscard]] virtual Http& http() = 0;
    [[nodiscard]] virtual Store& store() = 0;
    // What was last read, for reading without a connection.
    [[nodiscard]] virtual KeptCopies& kept() = 0;
    [[nodiscard]] virtual const ImageCodec& codec() const = 0;
    [[nodiscard]] virtual PhotoPicker& picker() = 0;
    [[nodiscard]] virtual Accelerometer& accelerometer() = 0;
    [[nodiscard]] virtual std::unique_ptr<WebView> createWebView() = 0;
    [[nodiscard]] virtual std::unique_ptr<TextInput> createTextInput(bool multiline) = 0;
    // The size of the text of web pages, as a share of the normal size (1 is 100%): every web view,
    // made or still to be made, zooms by it on top of its width / 320, at once.
    virtual void setPageTextScale(double scale) = 0;
    [[nodiscard]] virtual double pageTextScale() const = 0;
    // Ctrl+Plus, Ctrl+Minus and Ctrl+0 in a page: `fn(+1)`, `fn(-1)`, `fn(0)`; the app picks the size.
    virtual void setPageTextKeys(std::function<void(int step)> fn) = 0;

    // System services.
    [[nodiscard]] virtual LocalDateTime localNow() const = 0;
    [[nodiscard]] virtual double epochMs() const = 0;  // ms since 1 January 1970 UTC
    [[nodiscard]] virtual double random() = 0;         // uniform in [0, 1)
    [[nodiscard]] virtual std::string deviceDescription() const = 0;
    [[nodiscard]] virtual std::string sha1Hex(const std::string& bytes) const = 0;
    // False when nothing on the device takes the address (no mail program for a mailto:, say).
    virtual bool openUrl(const std::string& url) = 0;
    virtual void exitApp() = 0;
    // Gives the input focus back to the canvas: no text field keeps it (after the soft keyboard closed).
    virtual void clearFocus() = 0;

    // System keys: the handler returns true when it took the key (the default action is cancelled).
    virtual void setKeyHandler(std::function<bool(SystemKey)> fn) = 0;
    virtual void setActivation(std::function<void(bool active)> fn) = 0;
};

}  // namespace platform
