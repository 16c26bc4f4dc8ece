#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "ports/common/qt_codec.h"
#include "ports/common/renderer.h"
#include "ports/common/sqlite_kept_copies.h"
#include "ports/qt/accessibility.h"
#include "ports/qt/qt_http.h"
#include "ports/qt/qt_views.h"
#include "ports/qt/secret_store.h"

namespace qtport {

struct QtOptions {
    int widthPx = 480;
    int heightPx = 800;
    int httpTimeoutMs = 20000;
    std::string dataDir;  // the encrypted store's folder; empty: SecretStore::defaultDir()
    std::string title = "De Zandvoeter";
};

class QtDevice;

// The phone's screen: draws the stage and turns mouse, keys and focus into the phone's events.
class PhoneWindow final : public QWidget {
  public:
    explicit PhoneWindow(QtDevice& device);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QtDevice& device_;
};

// The desktop's "camera roll": a file dialog for pictures. A script answers it instead (`pick`).
class QtPicker final : public platform::PhotoPicker {
  public:
    QtPicker(QWidget& window, EventGate gate, std::function<void(bool)> busy)
        : window_(window), gate_(std::move(gate)), busy_(std::move(busy)) {}
    [[nodiscard]] bool available() const override { return true; }
    void pick(std::function<void(std::optional<std::string>)> done) override;

    // From now on no dialog opens: each request waits for answer(), or takes one given before it.
    void setScripted(bool scripted) { scripted_ = scripted; }
    // The picked file's bytes, or nullopt for a cancel.
    void answer(std::optional<std::string> bytes);

  private:
    void deliver(std::optional<std::string> bytes);
    QWidget& window_;
    EventGate gate_;
    std::function<void(bool)> busy_;
    bool scripted_ = false;
    std::function<void(std::optional<std::string>)> waiting_;
    std::vector<std::optional<std::string>> answers_;
};

class QtAccelerometer final : public platform::Accelerometer {
  public:
    void setListener(std::function<void(const platform::Acceleration&)> fn) override { fn_ = std::move(fn); }
    void feed(const platform::Acceleration& a) {
        if (fn_) fn_(a);
    }

  private:
    std::function<void(const platform::Acceleration&)> fn_;
};

enum class Turn { Left, Right, Upright };
// A reading a phone at rest gives when held that way, in g.
[[nodiscard]] platform::Acceleration readingFor(Turn t);

// The real device: a phone-shaped window, the network, web views, text inputs and the store.
class QtDevice final : public platform::Device {
  public:
    explicit QtDevice(QtOptions o = {});
    ~QtDevice() override;
    QtDevice(const QtDevice&) = delete;
    QtDevice& operator=(const QtDevice&) = delete;

    [[nodiscard]] QWidget& window() { return *window_; }
    void show();

    // What the reader does, each delivered as one event of the app; positions in pixels.
    void press(QPointF px);
    void move(QPointF px);
    void release(QPointF px);
    bool key(platform::SystemKey k);  // true: the app took it
    void turn(Turn t);
    void setActive(bool active);
    [[nodiscard]] bool exitRequested() const { return exitRequested_; }
    // The native views shown now, one line each (a web view's page title on a line under it).
    [[nodiscard]] std::vector<std::string> nativeViews() const;
    // The pages of the web views on the screen, each read once it has loaded, in the views' order.
    void readShownPages(std::function<void(std::vector<PageText>)> done);
    // Runs work as one event of the app: the clock is brought up to date first, the screen redrawn
    // after. Nested calls run the work directly.
    void runEvent(const std::function<void()>& fn);
    [[nodiscard]] QtHttp& qtHttp() { return http_; }
    // Called after every event of the app, once the clock and the screen are up to date.
    void setAfterEvent(std::function<void()> fn) { afterEventHook_ = std::move(fn); }
    // Frames drawn since the start (each paint of the window, whole or in part).
    [[nodiscard]] std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Device pixels painted since the start, over all frames.
    [[nodiscard]] std::uint64_t pixelsPainted() const { return pixelsPainted_; }
    [[nodiscard]] QtPicker& photoPicker() { return picker_; }
    [[nodiscard]] Accessibility& accessibility() { return *access_; }
    [[nodiscard]] SecretStore& secretStore() { return store_; }

    // platform::Device
    stage::Stage& stage() override { return stage_; }
    platform::Http& http() override { return http_; }
    platform::Store& store() override { return store_; }
    platform::KeptCopies& kept() override { return kept_; }
    [[nodiscard]] const platform::ImageCodec& codec() const override { return codec_; }
    platform::PhotoPicker& picker() override { return picker_; }
    platform::Accelerometer& accelerometer() override { return accel_; }
    std::unique_ptr<platform::WebView> createWebView() override;
    std::unique_ptr<platform::TextInput> createTextInput(bool multiline) override;
    void setPageTextScale(double scale) override;
    [[nodiscard]] double pageTextScale() const override { return pageTextScale_; }
    void setPageTextKeys(std::function<void(int)> fn) override { pageTextKeys_ = std::move(fn); }
    [[nodiscard]] platform::LocalDateTime localNow() const override;
    [[nodiscard]] double epochMs() const override;
    double random() override;
    [[nodiscard]] std::string deviceDescription() const override;
    [[nodiscard]] std::string sha1Hex(const std::string& bytes) const override;
    bool openUrl(const std::string& url) override;
    void exitApp() override;
    void clearFocus() override;
    void setKeyHandler(std::function<bool(platform::SystemKey)> fn) override { keys_ = std::move(fn); }
    void setActivation(std::function<void(bool)> fn) override { activation_ = std::move(fn); }

  private:
    friend class PhoneWindow;
    void paint(QPainter& p, const QRegion& region);
    void tick();
    void afterEvent();
    [[nodiscard]] EventGate gate();
    [[nodiscard]] double elapsedMs() const;
    void applicationState(Qt::ApplicationState state);

    QtOptions opts_;
    stage::Stage stage_;
    QElapsedTimer clock_;
    std::unique_ptr<PhoneWindow> window_;
    QTimer ticker_;
    ports::Renderer renderer_;
    QtHttp http_;
    SecretStore store_;
    ports::SqliteKeptCopies kept_;
    ports::QtImageCodec codec_;
    QtPicker picker_;
    QtAccelerometer accel_;
    // Non-owning: the app owns the views it made; they take themselves off these lists when dropped.
    std::vector<QtWebView*> webViews_;
    std::vector<QtTextInput*> inputs_;
    std::function<bool(platform::SystemKey)> keys_;
    std::function<void(bool)> activation_;
    double pageTextScale_ = 1;
    std::function<void(int)> pageTextKeys_;
    std::function<void()> afterEventHook_;
    int eventDepth_ = 0;
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t pixelsPainted_ = 0;
    bool active_ = true;
    bool pickerOpen_ = false;
    bool exitRequested_ = false;
    std::unique_ptr<Accessibility> access_;  // last: it goes first, while the window still stands
};

}  // namespace qtport
