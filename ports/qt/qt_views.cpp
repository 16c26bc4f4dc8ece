#include "ports/qt/qt_views.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <cmath>
#include <cstdio>

namespace qtport {

namespace {

QRect toQRect(const platform::PixelRect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

std::string rectText(const platform::PixelRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g,%g %gx%g", r.x, r.y, r.width, r.height);
    return buf;
}

// Calls back when the watched widget loses the focus to something other than another window.
class FocusWatch final : public QObject {
  public:
    FocusWatch(QObject* parent, std::function<void()> lost) : QObject(parent), lost_(std::move(lost)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) lost_();
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<void()> lost_;
};

// The content of an HTML page's viewport element, looked for in its head only.
QString viewportContent(const QString& html) {
    static const QRegularExpression meta(
        R"(<meta\s[^>]{0,200}name\s*=\s*["']viewport["'][^>]{0,200}content\s*=\s*["']([^"']{0,200})["'])",
        QRegularExpression::CaseInsensitiveOption);
    const auto headEnd = html.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    const auto match = meta.match(QStringView(html).left(headEnd < 0 ? 4096 : headEnd));
    return match.hasMatch() ? match.captured(1) : QString();
}

std::size_t countChars(const QString& s) {
    return static_cast<std::size_t>(s.toUcs4().size());
}

}  // namespace

// ---- web view ----

QtWebView::QtWebView(QWidget& window, EventGate gate, std::function<void(QtWebView*)> gone)
    : view_(new QWebEngineView(&window)), gate_(std::move(gate)), gone_(std::move(gone)) {
    view_->hide();
    QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
        pageScale_ = locationOf(url) == kHtmlLocation ? htmlScale_ : 1.0;
        gate_([&] {
            if (onLocation_) onLocation_(locationOf(url));
        });
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) {
        // A load may reset the zoom; the page shown keeps its own.
        if (view_ && view_->zoomFactor() != pageScale_) view_->setZoomFactor(pageScale_);
        gate_([&] {
            if (onComplete_) onComplete_();
        });
    });
}

double viewportInitialScale(const QString& content) {
    for (const QString& part : content.split(QRegularExpression("[,;]"))) {
        const auto eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().compare("initial-scale", Qt::CaseInsensitive) != 0) continue;
        bool ok = false;
        const double scale = part.mid(eq + 1).trimmed().toDouble(&ok);
        // The range a web view can zoom to; anything else is no scale at all.
        if (ok && scale >= 0.25 && scale <= 5) return scale;
    }
    return 1;
}

QtWebView::~QtWebView() {
    if (gone_) gone_(this);
    if (view_) {
        QObject::disconnect(view_, nullptr, nullptr, nullptr);
        view_->hide();
        view_->deleteLater();
    }
}

void QtWebView::setRect(const platform::PixelRect& r) {
    rect_ = r;
    if (view_) view_->setGeometry(toQRect(r));
}

void QtWebView::attach() {
    attached_ = true;
    if (!view_) return;
    view_->setGeometry(toQRect(rect_));
    view_->show();
    view_->raise();
}

void QtWebView::detach() {
    attached_ = false;
    if (view_) view_->hide();
}

void QtWebView::loadUrl(const std::string& url) {
    if (view_) view_->load(QUrl(QString::fromStdString(url)));
}

void QtWebView::loadHtml(const std::string& html) {
    // The page's base is kHtmlLocation, so the app recognises its own page by its location.
    if (!view_) return;
    // A desktop web view ignores the viewport's initial scale, which the app's pages are made
    // for; it becomes the view's zoom, as on a phone.
    const QString page = QString::fromStdString(html);
    htmlScale_ = pageScale_ = viewportInitialScale(viewportContent(page));
    view_->setZoomFactor(pageScale_);
    view_->setHtml(page, QUrl(QString::fromLatin1(kHtmlLocation)));
}

std::string QtWebView::locationOf(const QUrl& url) {
    if (url.isEmpty() || url.scheme() == QLatin1String("data")) return kHtmlLocation;
    return url.toString().toStdString();
}

std::string QtWebView::location() const {
    return view_ ? locationOf(view_->url()) : std::string();
}

bool QtWebView::canGoBack() const {
    return view_ && view_->history()->canGoBack();
}

void QtWebView::goBack() {
    if (view_) view_->back();
}

std::string QtWebView::describe() const {
    std::string out = "webview " + rectText(rect_) + (attached_ ? " attached " : " detached ") + location();
    // The page's own title, as a screen reader announces it, on a line of its own.
    const QString title = view_ ? view_->title() : QString();
    if (!title.isEmpty() && QUrl(title) != view_->url()) out += "\n    title \"" + title.toStdString() + "\"";
    return out;
}

// ---- text input ----

QtTextInput::QtTextInput(QWidget& window, bool multiline, EventGate gate,
                         std::function<void(QtTextInput*)> gone)
    : multiline_(multiline), gate_(std::move(gate)), gone_(std::move(gone)) {
    if (multiline_) {
        auto* e = new QPlainTextEdit(&window);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { clampMultiline(); });
        edit_ = e;
    } else {
        auto* e = new QLineEdit(&window);
        // Return is the keyboard's "done" key.
        QObject::connect(e, &QLineEdit::returnPressed, e, [e] { e->clearFocus(); });
        edit_ = e;
    }
    edit_->setStyleSheet(QStringLiteral(
        "QLineEdit, QPlainTextEdit { background: white; color: #1B1B1B; border: 1px solid #8A8A8A;"
        " border-radius: 4px; padding: 0 4px; selection-background-color: #0E4D7A; }"));
    edit_->installEventFilter(new FocusWatch(edit_, [this] { keyboardClosed(); }));
    edit_->hide();
}

QtTextInput::~QtTextInput() {
    if (gone_) gone_(this);
    if (edit_) {
        attached_ = false;
        edit_->hide();
        edit_->deleteLater();
    }
}

void QtTextInput::keyboardClosed() {
    if (!attached_) return;
    // Moving from one field to another keeps the keyboard open.
    if (QWidget* now = QApplication::focusWidget();
        now && now != edit_ && (qobject_cast<QLineEdit*>(now) || qobject_cast<QPlainTextEdit*>(now)))
        return;
    gate_([&] {
        if (onClosed_) onClosed_();
    });
}

void QtTextInput::setRect(const platform::PixelRect& r) {
    rect_ = r;
    if (edit_) edit_->setGeometry(toQRect(r));
}

void QtTextInput::setFontSize(double px) {
    if (!edit_ || px <= 0) return;
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    edit_->setFont(f);
}

void QtTextInput::setMaxChars(int n) {
    maxChars_ = std::max(0, n);
    if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) {
        line->setMaxLength(maxChars_ > 0 ? maxChars_ : 32767);
    } else {
        clampMultiline();
    }
}

void QtTextInput::setCapitalise(platform::Capitalise c) {
    capitalise_ = c;
    applyHints();
}

void QtTextInput::setKeyboard(platform::Keyboard k) {
    keyboard_ = k;
    applyHints();
}

void QtTextInput::setAutoCorrect(bool on) {
    autoCorrect_ = on;
    applyHints();
}

void QtTextInput::setLocale(const std::string& locale) {
    if (edit_) edit_->setLocale(QLocale(QString::fromStdString(locale)));
}

// Only hints for an input method: a desktop keyboard types what it types.
void QtTextInput::applyHints() {
    if (!edit_) return;
    Qt::InputMethodHints h = Qt::ImhNone;
    if (capitalise_ == platform::Capitalise::None) h |= Qt::ImhNoAutoUppercase;
    if (!autoCorrect_) h |= Qt::ImhNoPredictiveText;
    switch (keyboard_) {
        case platform::Keyboard::Email:
            h |= Qt::ImhEmailCharactersOnly;
            break;
        case platform::Keyboard::Number:
            h |= Qt::ImhDigitsOnly;
            break;
        case platform::Keyboard::Phone:
            h |= Qt::ImhDialableCharactersOnly;
            break;
        case platform::Keyboard::Text:
            break;
    }
    edit_->setInputMethodHints(h);
}

void QtTextInput::clampMultiline() {
    auto* e = qobject_cast<QPlainTextEdit*>(edit_.data());
    if (!e || maxChars_ <= 0) return;
    const QString t = e->toPlainText();
    if (countChars(t) <= static_cast<std::size_t>(maxChars_)) return;
    const auto ucs = t.toUcs4().first(maxChars_);
    const QSignalBlocker block(e);
    e->setPlainText(QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), ucs.size()));
    e->moveCursor(QTextCursor::End);
}

std::string QtTextInput::text() const {
    if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) return line->text().toStdString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_.data())) return plain->toPlainText().toStdString();
    return {};
}

void QtTextInput::setText(const std::string& t) {
    if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) line->setText(QString::fromStdString(t));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_.data()))
        plain->setPlainText(QString::fromStdString(t));
}

void QtTextInput::focus() {
    if (edit_ && attached_) edit_->setFocus(Qt::OtherFocusReason);
}

void QtTextInput::setAccessibleName(const std::string& name) {
    if (edit_) edit_->setAccessibleName(QString::fromStdString(name));
}

// Qt tells assistive tools of the change, so a reader in the field hears what is missing.
void QtTextInput::setAccessibleDescription(const std::string& description) {
    if (edit_) edit_->setAccessibleDescription(QString::fromStdString(description));
}

void QtTextInput::attach() {
    attached_ = true;
    if (!edit_) return;
    edit_->setGeometry(toQRect(rect_));
    edit_->show();
    edit_->raise();
}

void QtTextInput::detach() {
    attached_ = false;  // hiding moves the focus away; that is no keyboard of the reader's closing
    if (edit_) edit_->hide();
}

std::string QtTextInput::describe() const {
    return std::string(multiline_ ? "textarea " : "textinput ") + rectText(rect_) +
           (attached_ ? " attached " : " detached ") + "\"" + text() + "\"";
}

}  // namespace qtport
