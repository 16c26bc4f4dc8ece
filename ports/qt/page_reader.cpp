#include "ports/qt/page_reader.h"

#include <QKeyEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <cstdlib>

namespace qtport {

namespace {

constexpr int kPageLines = 8;       // Page Up and Page Down move this many lines
constexpr int kScrollRestMs = 250;  // a page still this long after scrolling has come to rest
constexpr int kOwnScrollMs = 1000;  // the page's own scroll to the caret ends within this

}  // namespace

// ---- the reader ----

PageReader::PageReader(QWebEngineView& view, const QString& title, const QString& plain)
    : QWidget(&view), view_(&view), title_(title), lines_(plain) {
    setObjectName(QLatin1String(kName));
    setProperty(kName, true);
    setFocusPolicy(Qt::StrongFocus);
    // Under the page, where it neither draws nor takes the mouse; only the keyboard comes to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view.rect());
    lower();
    show();
    scrolled_.setSingleShot(true);
    connect(&scrolled_, &QTimer::timeout, this, [this] { followScroll(); });
    connect(view.page(), &QWebEnginePage::scrollPositionChanged, this, [this] {
        if (!ownScroll_.isValid() || ownScroll_.elapsed() > kOwnScrollMs) scrolled_.start(kScrollRestMs);
    });
}

void PageReader::followScroll() {
    if (!view_ || lines_.lineCount() == 0) return;
    static constexpr const char* kFirstInSight = R"((() => {
        const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let n = walk.nextNode(); n; n = walk.nextNode()) {
            const t = n.textContent.replace(/\s+/g, " ").trim();
            if (t && n.parentElement.getBoundingClientRect().bottom > 0) return t;
        }
        return "";
    })())";
    const QPointer<QObject> self(this);
    view_->page()->runJavaScript(QLatin1String(kFirstInSight), QWebEngineScript::ApplicationWorld,
                                 [self](const QVariant& found) {
                                     auto* r = dynamic_cast<PageReader*>(self.data());
                                     const QString text = found.toString().simplified();
                                     if (!r || text.isEmpty()) return;
                                     // The line that holds it; of lines that repeat (a link under each
                                     // tweet), the one nearest to where the caret is.
                                     int best = -1;
                                     const int at = r->lines_.lineOf(r->caret_);
                                     for (int i = 0; i < r->lines_.lineCount(); ++i) {
                                         if (r->lines_.lineText(i).contains(text) &&
                                             (best < 0 || std::abs(i - at) < std::abs(best - at)))
                                             best = i;
                                     }
                                     if (best >= 0 && best != at) r->caretTo(r->lines_.line(best).first);
                                 });
}

PageReader* PageReader::of(const QWidget* view) {
    if (!view) return nullptr;
    for (QObject* c : view->children()) {
        if (auto* r = dynamic_cast<PageReader*>(c)) return r;
    }
    return nullptr;
}

void PageReader::setCaret(int offset) {
    offset = std::clamp(offset, 0, lines_.length());
    const int lineBefore = lines_.lineOf(caret_);
    caretTo(offset);
    const int line = lines_.lineOf(caret_);
    if (line != lineBefore) showLine(line);
}

void PageReader::caretTo(int offset) {
    caret_ = std::clamp(offset, 0, lines_.length());
    QAccessibleTextCursorEvent moved(this, caret_);
    QAccessible::updateAccessibility(&moved);
}

// The page scrolls to the line read. In a world of the app's own: the page's scripts may be off, and
// see nothing of it. (Finding the text instead would move the focus to a link around it.)
void PageReader::showLine(int line) {
    if (!view_) return;
    ownScroll_.start();
    static constexpr const char* kScrollTo = R"((function (line) {
        const words = (s) => s.replace(/\s+/g, " ").trim();
        const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let n = walk.nextNode(); n; n = walk.nextNode()) {
            const t = words(n.textContent);
            if (t && line.startsWith(t)) { n.parentElement.scrollIntoView({block: "nearest"}); return; }
        }
    })()";
    QString text = lines_.lineText(line);
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    view_->page()->runJavaScript(QLatin1String(kScrollTo) + QLatin1Char('"') + text + QLatin1String("\");"),
                                 QWebEngineScript::ApplicationWorld);
}

bool PageReader::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Tab goes on to the page's first link; past a page without links, on to the app.
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            if (!links_) return focusNextPrevChild(true);
            if (view_) view_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::event(e);
}

void PageReader::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int line = lines_.lineOf(caret_);
    const auto [start, end] = lines_.line(line);
    const int lineEnd = line + 1 < lines_.lineCount() ? end - 1 : end;
    switch (e->key()) {
        case Qt::Key_Down:
            setCaret(line + 1 < lines_.lineCount() ? lines_.line(line + 1).first : caret_);
            break;
        case Qt::Key_Up:
            setCaret(line > 0 ? lines_.line(line - 1).first : 0);
            break;
        case Qt::Key_PageDown:
            setCaret(lines_.line(std::min(line + kPageLines, lines_.lineCount() - 1)).first);
            break;
        case Qt::Key_PageUp:
            setCaret(lines_.line(std::max(line - kPageLines, 0)).first);
            break;
        case Qt::Key_Home:
            setCaret(ctrl ? 0 : start);
            break;
        case Qt::Key_End:
            setCaret(ctrl ? lines_.length() : lineEnd);
            break;
        case Qt::Key_Left:
            setCaret(caret_ - 1);
            break;
        case Qt::Key_Right:
            setCaret(caret_ + 1);
            break;
        default:
            break;  // the page's keys stay the page's: none goes on to the window behind it
    }
    e->accept();
}

// ---- as a screen reader sees it ----

AccessiblePageReader::AccessiblePageReader(PageReader* reader)
    : QAccessibleWidget(reader, QAccessible::EditableText) {}

// A reader on its way out (its widget half destroyed) is no longer one; the bridge asks isValid first.
PageReader* AccessiblePageReader::reader() const {
    return dynamic_cast<PageReader*>(widget());
}

bool AccessiblePageReader::isValid() const {
    return QAccessibleWidget::isValid() && reader();
}

// Beside its page, in the window that holds both.
QAccessibleInterface* AccessiblePageReader::parent() const {
    QWidget* view = reader()->parentWidget();
    QWidget* window = view ? view->parentWidget() : nullptr;
    return window ? QAccessible::queryAccessibleInterface(window) : QAccessibleWidget::parent();
}

QString AccessiblePageReader::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) return reader()->title();
    if (t == QAccessible::Value) return reader()->lines().text();
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessiblePageReader::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

void* AccessiblePageReader::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void AccessiblePageReader::selection(int, int* start, int* end) const {
    *start = *end = 0;
}

int AccessiblePageReader::cursorPosition() const {
    return reader()->caret();
}

void AccessiblePageReader::setCursorPosition(int position) {
    reader()->setCaret(position);
}

QString AccessiblePageReader::text(int start, int end) const {
    const QString& all = reader()->lines().text();
    if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
    start = std::clamp(start, 0, end);
    return all.mid(start, end - start);
}

int AccessiblePageReader::characterCount() const {
    return reader()->lines().length();
}

// A sentence and a paragraph are read as their line.
std::pair<int, int> AccessiblePageReader::unitAt(int offset, QAccessible::TextBoundaryType type) const {
    const PageLines& l = reader()->lines();
    const int n = l.length();
    offset = std::clamp(offset, 0, n);
    switch (type) {
        case QAccessible::CharBoundary:
            return offset < n ? std::pair{offset, offset + 1} : std::pair{n, n};
        case QAccessible::WordBoundary:
            return l.wordAt(offset);
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
            return l.line(l.lineOf(offset));
        case QAccessible::NoBoundary:
            break;
    }
    return {0, n};
}

QString AccessiblePageReader::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                           int* end) const {
    std::tie(*start, *end) = unitAt(offset, type);
    return text(*start, *end);
}

QString AccessiblePageReader::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                               int* end) const {
    const auto at = unitAt(offset, type);
    if (at.first <= 0 || type == QAccessible::NoBoundary) {
        *start = *end = 0;
        return {};
    }
    std::tie(*start, *end) = unitAt(at.first - 1, type);
    return text(*start, *end);
}

QString AccessiblePageReader::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                              int* end) const {
    const auto at = unitAt(offset, type);
    const int n = characterCount();
    if (at.second >= n || type == QAccessible::NoBoundary) {
        *start = *end = n;
        return {};
    }
    std::tie(*start, *end) = unitAt(at.second, type);
    return text(*start, *end);
}

// Where a line is, as a share of the page: the reader has no layout of its own.
QRect AccessiblePageReader::characterRect(int offset) const {
    const PageLines& l = reader()->lines();
    const QRect r = rect();
    const int count = std::max(1, l.lineCount());
    const int h = std::max(1, r.height() / count);
    return {r.x(), r.y() + l.lineOf(offset) * r.height() / count, r.width(), h};
}

int AccessiblePageReader::offsetAtPoint(const QPoint& point) const {
    const PageLines& l = reader()->lines();
    const QRect r = rect();
    if (!r.contains(point) || l.lineCount() == 0) return -1;
    return l.line((point.y() - r.y()) * l.lineCount() / std::max(1, r.height())).first;
}

QString AccessiblePageReader::attributes(int, int* start, int* end) const {
    *start = 0;
    *end = characterCount();
    return {};
}

}  // namespace qtport
