#include "ports/qt/qt_device.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegion>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

#include "platform/form_codec.h"
#include "ports/common/file_bytes.h"
#include "ports/common/qt_text.h"

namespace qtport {

namespace {

// A text field of the app's, or (with pages) a web page, whose form fields take Backspace.
bool insideTextField(QObject* o, bool pages = true) {
    for (; o; o = o->parent()) {
        if (qobject_cast<QLineEdit*>(o) || qobject_cast<QPlainTextEdit*>(o) ||
            (pages && qobject_cast<QWebEngineView*>(o))) {
            return true;
        }
    }
    return false;
}

// The app's own folder: the store, the kept copies and the HTTP cache live there.
std::string dataFolder(const QtOptions& o) {
    return o.dataDir.empty() ? SecretStore::defaultDir() : o.dataDir;
}

}  // namespace

platform::Acceleration readingFor(Turn t) {
    // Gravity along x on its side, along y upright, a little tilt as a hand holds it.
    switch (t) {
        case Turn::Left:
            return {0.98, 0.05, 0.17};
        case Turn::Right:
            return {-0.98, 0.05, 0.17};
        case Turn::Upright:
            break;
    }
    return {0.02, 0.97, 0.24};
}

// ---- window ----

PhoneWindow::PhoneWindow(QtDevice& device) : device_(device) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    qApp->installEventFilter(this);
}

// Each rectangle of what changed is drawn on its own: their bounding box may be mostly unchanged.
void PhoneWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    device_.paint(p, e->region());
}

void PhoneWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);  // a tap on the canvas closes the keyboard of a text field
    device_.press(e->position());
}

void PhoneWindow::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) device_.move(e->position());
}

void PhoneWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) device_.release(e->position());
}

void PhoneWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    device_.exitApp();
}

// The phone's keys work wherever the focus is in this window, web views and text fields included.
bool PhoneWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    // A key a page leaves unhandled comes back to the window while the page keeps the focus.
    const bool typing = insideTextField(watched) || insideTextField(QApplication::focusWidget());
    switch (k->key()) {
        case Qt::Key_Escape:
            device_.key(platform::SystemKey::Back);
            return true;
        case Qt::Key_F1:
            device_.key(platform::SystemKey::Menu);
            return true;
        case Qt::Key_F3:
            device_.key(platform::SystemKey::Search);
            return true;
        case Qt::Key_Backspace:
            if (typing) return false;
            device_.key(platform::SystemKey::Back);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
            // In a page's own form field too the phone turns; only the app's text fields keep them.
            if (!ctrl || insideTextField(watched, false)) return false;
            device_.turn(k->key() == Qt::Key_Left    ? Turn::Left
                         : k->key() == Qt::Key_Right ? Turn::Right
                                                     : Turn::Upright);
            return true;
        default:
            return false;
    }
}

// ---- photo picker ----

void QtPicker::pick(std::function<void(std::optional<std::string>)> done) {
    if (scripted_) {
        waiting_ = std::move(done);
        if (answers_.empty()) return;
        // A picker answers later, never inside the request.
        QTimer::singleShot(0, &window_, [this, bytes = std::move(answers_.front())]() mutable {
            if (waiting_) deliver(std::move(bytes));
        });
        answers_.erase(answers_.begin());
        return;
    }
    auto* dialog = new QFileDialog(&window_, QStringLiteral("Foto kiezen"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("Foto's (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    busy_(true);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [this, dialog, done = std::move(done)](int result) {
                         busy_(false);
                         // The keyboard comes back to the window, as a window manager would hand it
                         // back (and where none runs, nothing else does).
                         window_.activateWindow();
                         window_.setFocus(Qt::OtherFocusReason);
                         std::optional<std::string> bytes;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty())
                             bytes = ports::readFileBytes(files.first().toStdString());
                         gate_([&] { done(std::move(bytes)); });
                     });
    dialog->open();
}

void QtPicker::answer(std::optional<std::string> bytes) {
    if (waiting_) {
        deliver(std::move(bytes));
    } else {
        answers_.push_back(std::move(bytes));
    }
}

void QtPicker::deliver(std::optional<std::string> bytes) {
    auto done = std::move(waiting_);
    waiting_ = nullptr;
    if (done) gate_([&] { done(std::move(bytes)); });
}

// ---- device ----

QtDevice::QtDevice(QtOptions o)
    : opts_(std::move(o)),
      stage_(opts_.widthPx, opts_.heightPx, std::make_shared<ports::QtTextMetrics>()),
      window_(std::make_unique<PhoneWindow>(*this)),
      http_(gate(), opts_.httpTimeoutMs, dataFolder(opts_) + "/http-cache"),
      store_(dataFolder(opts_)),
      kept_(dataFolder(opts_) + "/kept-copies.sqlite"),
      picker_(*window_, gate(), [this](bool open) { pickerOpen_ = open; }) {
    clock_.start();
    window_->setFixedSize(opts_.widthPx, opts_.heightPx);
    window_->setWindowTitle(QString::fromStdString(opts_.title));
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    ticker_.start(0);
    // The app leaves the foreground when the application does, not when a web view or a text
    // field inside its window takes the focus.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, window_.get(),
                     [this](Qt::ApplicationState state) { applicationState(state); });
    access_ = std::make_unique<Accessibility>(*this);
}

QtDevice::~QtDevice() {
    access_.reset();
    ticker_.stop();
    qApp->removeEventFilter(window_.get());
}

void QtDevice::show() {
    window_->show();
    window_->activateWindow();
}

EventGate QtDevice::gate() {
    return [this](const std::function<void()>& fn) { runEvent(fn); };
}

double QtDevice::elapsedMs() const {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e6;
}

void QtDevice::runEvent(const std::function<void()>& fn) {
    if (eventDepth_ > 0) {
        fn();
        return;
    }
    ++eventDepth_;
    stage_.scheduler().advanceTo(std::max(stage_.now(), elapsedMs()));
    fn();
    --eventDepth_;
    afterEvent();
}

void QtDevice::tick() {
    runEvent([] {});
}

// Redraws where something changed and sleeps until a timer is due, or the next frame while
// something moves.
void QtDevice::afterEvent() {
    access_->afterEvent();
    if (afterEventHook_) afterEventHook_();
    for (const auto& r : stage_.takeDamage()) {
        window_->update(QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                              static_cast<int>(r.height)));
    }
    const double wake = stage_.scheduler().nextWake();
    if (!std::isfinite(wake)) {
        ticker_.stop();
        return;
    }
    constexpr double kLongestSleepMs = 24.0 * 3600 * 1000;
    ticker_.start(static_cast<int>(std::clamp(std::ceil(wake - elapsedMs()), 0.0, kLongestSleepMs)));
}

void QtDevice::paint(QPainter& p, const QRegion& region) {
    ++framesDrawn_;
    const double ratio = window_->devicePixelRatioF();
    const QRect whole(0, 0, opts_.widthPx, opts_.heightPx);
    for (const QRect& area : region) {
        pixelsPainted_ +=
            static_cast<std::uint64_t>(std::llround(area.width() * area.height() * ratio * ratio));
        p.save();
        p.setClipRect(area);
        p.fillRect(area, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer_.draw(p, stage_.top(), area.contains(whole) ? std::nullopt : std::optional<QRect>(area));
        access_->drawFocus(p, renderer_);
        p.restore();
    }
}

void QtDevice::press(QPointF px) {
    runEvent([&] { stage_.touch().press({px.x(), px.y()}); });
}

void QtDevice::move(QPointF px) {
    runEvent([&] { stage_.touch().move({px.x(), px.y()}); });
}

void QtDevice::release(QPointF px) {
    runEvent([&] { stage_.touch().release({px.x(), px.y()}); });
}

// A back key the app does not take ends the app, as on a phone.
bool QtDevice::key(platform::SystemKey k) {
    bool taken = false;
    runEvent([&] { taken = keys_ && keys_(k); });
    if (!taken && k == platform::SystemKey::Back) exitApp();
    return taken;
}

void QtDevice::turn(Turn t) {
    runEvent([&] { accel_.feed(readingFor(t)); });
}

void QtDevice::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    runEvent([&] {
        if (activation_) activation_(active);
    });
}

// A file dialog of the picker is part of the app, not a trip to the background. Only an active
// application is in front; a suspended, hidden or inactive one is behind another.
void QtDevice::applicationState(Qt::ApplicationState state) {
    if (pickerOpen_) return;
    setActive(state == Qt::ApplicationActive);
}

std::vector<std::string> QtDevice::nativeViews() const {
    std::vector<std::string> out;
    for (const auto* v : webViews_) {
        if (v->attached()) out.push_back(v->describe());
    }
    for (const auto* t : inputs_) {
        if (t->attached()) out.push_back(t->describe());
    }
    return out;
}

std::unique_ptr<platform::WebView> QtDevice::createWebView() {
    WebViewHost host{gate(), opts_.widthPx / 320.0 * pageTextScale_,
                     [this](QWidget& view, bool forward) { return access_->leaveView(view, forward); },
                     [this](QtWebView* gone) { std::erase(webViews_, gone); }};
    host.textKeys = [this](int step) {
        if (pageTextKeys_) pageTextKeys_(step);
    };
    host.pageRead = [this](QWidget& view) { access_->pageShown(view); };
    host.keyboardFree = [this] { return !access_->focusedNode() || !window_->hasFocus(); };
    auto v = std::make_unique<QtWebView>(*window_, std::move(host));
    webViews_.push_back(v.get());
    return v;
}

// Every page at once, shown or not: the views made later start at this size.
void QtDevice::setPageTextScale(double scale) {
    pageTextScale_ = scale;
    for (auto* v : webViews_) v->setZoom(opts_.widthPx / 320.0 * scale);
}

void QtDevice::readShownPages(std::function<void(std::vector<PageText>)> done) {
    struct Reading {
        std::vector<PageText> pages;
        std::size_t left = 0;
        std::function<void(std::vector<PageText>)> done;
    };
    auto reading = std::make_shared<Reading>();
    reading->done = std::move(done);
    std::vector<QtWebView*> shown;
    for (auto* v : webViews_) {
        if (v->onScreen()) shown.push_back(v);
    }
    reading->pages.resize(shown.size());
    reading->left = shown.size();
    if (shown.empty()) {
        reading->done({});
        return;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i]->readPage([reading, i](PageText p) {
            reading->pages[i] = std::move(p);
            if (--reading->left == 0) reading->done(std::move(reading->pages));
        });
    }
}

std::unique_ptr<platform::TextInput> QtDevice::createTextInput(bool multiline) {
    auto t = std::make_unique<QtTextInput>(*window_, multiline, gate(),
                                           [this](QtTextInput* gone) { std::erase(inputs_, gone); });
    inputs_.push_back(t.get());
    return t;
}

platform::LocalDateTime QtDevice::localNow() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

double QtDevice::epochMs() const {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

double QtDevice::random() {
    return QRandomGenerator::global()->generateDouble();
}

// Capability codes as a phone runtime lists them, then the system and the runtime's version.
std::string QtDevice::deviceDescription() const {
    return "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&TS=t&OS=" +
           platform::urlEncode(QSysInfo::prettyProductName().toStdString()) +
           "&V=" + platform::urlEncode(std::string("QT ") + qVersion()) +
           "&R=" + std::to_string(opts_.widthPx) + "x" + std::to_string(opts_.heightPx);
}

std::string QtDevice::sha1Hex(const std::string& bytes) const {
    return ports::sha1Hex(bytes);
}

namespace {
// The desktop hands a mailto: to its opener whether or not a mail program is set up, and the
// opener then fails unseen: the desktop's own table says whether one is.
bool mailProgramSetUp() {
    const QString query = QStandardPaths::findExecutable("xdg-mime");
    if (query.isEmpty()) return true;  // not a desktop that keeps such a table: let the opener say
    QProcess p;
    p.start(query, {"query", "default", "x-scheme-handler/mailto"});
    if (!p.waitForFinished(1500)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}
}  // namespace

bool QtDevice::openUrl(const std::string& url) {
    const QUrl u(QString::fromStdString(url));
    if (u.scheme() == "mailto" && !mailProgramSetUp()) return false;
    return QDesktopServices::openUrl(u);
}

void QtDevice::clearFocus() {
    if (window_->focusWidget() != window_.get()) window_->setFocus(Qt::OtherFocusReason);
}

// Ends the app once the current event is over.
void QtDevice::exitApp() {
    if (exitRequested_) return;
    exitRequested_ = true;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

}  // namespace qtport
