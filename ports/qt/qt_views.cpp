/*
 * Wraps a Qt line or multi-line editor, a child of the window, as a text field of the app. The
 * constructor makes the widget hidden; the setters pass values on to it, and attach() and detach()
 * show and hide it. A lost focus travels from FocusWatch to keyboardClosed(), which calls the app
 * through the gate while the field is attached. The window may delete the widget first, so edit_
 * can turn null and is checked before use.
 */
#include "ports/qt/qt_views.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLocale>
#include <cmath>

namespace qtport {

namespace {

// Calls back when the watched widget loses the focus to something other than another window.
class FocusWatch final : public QObject {
  public:
    FocusWatch(QObject* parent, std::function<void()> lost) : QObject(parent), lost_(std::move(lost)) {}
    // Returns the base result, which is false, so the widget still handles the event itself.
    // Switching windows or opening a context menu does not end the editing, so lost_ is not called
    // for those.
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

// Counts code points, not UTF-16 units: an emoji stored as a surrogate pair counts as one.
std::size_t countChars(const QString& s) {
    return static_cast<std::size_t>(s.toUcs4().size());
}

}  // namespace

// ---- text input ----

QtTextInput::QtTextInput(QWidget& window, bool multiline, EventGate gate,
                         std::function<void(QtTextInput*)> gone)
    : multiline_(multiline), gate_(std::move(gate)), gone_(std::move(gone)) {
    if (multiline_) {
        auto* e = new QPlainTextEdit(&window);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { clampMultiline(); });
        edit_ = e;
    } else {
        // Return just drops the focus; the FocusOut event that follows reaches keyboardClosed()
        // through FocusWatch, so both ways of ending share one path.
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

// attached_ is cleared before hide(), because hiding a focused widget sends FocusOut at once and
// keyboardClosed() would otherwise call into the app. deleteLater() lets a handler of the widget
// that is still running finish first.
QtTextInput::~QtTextInput() {
    if (gone_) gone_(this);
    if (edit_) {
        attached_ = false;
        edit_->hide();
        edit_->deleteLater();
    }
}

void QtTextInput::keyboardClosed() {
    // Qt updates focusWidget() before it sends FocusOut, so the check below already sees the field
    // that takes over.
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
    // Rounds to whole pixels, 14.6 to 15; a size of 0.3 would round to 0, which Qt rejects, so it
    // becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    edit_->setFont(f);
}

void QtTextInput::setMaxChars(int n) {
    // Zero or less means no limit; 32767 is QLineEdit's own default. Text already too long is cut
    // at once in both kinds of field.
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
    // Built afresh from all three settings, because setInputMethodHints() replaces the whole set:
    // a setting that changes back loses its flag.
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
    // With maxChars_ 5, "abcdefg" becomes "abcde". Cutting in UCS-4 keeps surrogate pairs whole.
    const auto ucs = t.toUcs4().first(maxChars_);
    // setPlainText() emits textChanged, which would call this method again. It also puts the
    // cursor at the start, hence the move to the end.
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
    // This emits textChanged, so clampMultiline() applies the limit to text set by the app too.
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
