#include "ports/qt/qt_web_view.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <cmath>

#include "ports/qt/content_policy.h"
#include "ports/qt/drag_scroll.h"
#include "ports/qt/page_reader.h"

namespace qtport {

namespace {

// The content of an HTML page's viewport element, looked for in its head only.
QString viewportContent(const QString& html) {
    static const QRegularExpression meta(
        R"(<meta\s[^>]{0,200}name\s*=\s*["']viewport["'][^>]{0,200}content\s*=\s*["']([^"']{0,200})["'])",
        QRegularExpression::CaseInsensitiveOption);
    const auto headEnd = html.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    const auto match = meta.match(QStringView(html).left(headEnd < 0 ? 4096 : headEnd));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The zoom range of the engine.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5;

}  // namespace

double viewportInitialScale(const QString& content) {
    for (const QString& part : content.split(QRegularExpression("[,;]"))) {
        const auto eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().compare("initial-scale", Qt::CaseInsensitive) != 0) continue;
        bool ok = false;
        const double scale = part.mid(eq + 1).trimmed().toDouble(&ok);
        if (ok && scale >= kMinZoom && scale <= kMaxZoom) return scale;
    }
    return 1;
}

// ---- the engine's view ----

namespace {

// Ctrl+Plus (or Ctrl+=), Ctrl+Minus and Ctrl+0 on the page: +1, -1 and 0, as a browser's zoom keys.
// The page never sees them; the app picks the text size.
class TextSizeKeys final : public QObject {
  public:
    TextSizeKeys(QObject* parent, std::function<void(int)> step) : QObject(parent), step_(std::move(step)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const auto* k = static_cast<QKeyEvent*>(e);
        const auto step = stepOf(*k);
        if (!step) return QObject::eventFilter(watched, e);
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();  // the key comes as a key press, not to a shortcut of the engine
            return true;
        }
        if (step_) step_(*step);
        return true;
    }

  private:
    static std::optional<int> stepOf(const QKeyEvent& k) {
        if (!(k.modifiers() & Qt::ControlModifier)) return std::nullopt;
        switch (k.key()) {
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                return 1;
            case Qt::Key_Minus:
                return -1;
            case Qt::Key_0:
                return 0;
            default:
                return std::nullopt;
        }
    }
    std::function<void(int)> step_;
};

}  // namespace

PageView::PageView(QWidget& parent, std::function<bool(bool)> tabOut, std::function<void(int)> textKeys)
    : QWebEngineView(&parent), tabOut_(std::move(tabOut)), textKeys_(std::move(textKeys)) {}

void PageView::childEvent(QChildEvent* e) {
    QWebEngineView::childEvent(e);
    if (e->added() && e->child()->isWidgetType()) {
        e->child()->installEventFilter(new DragScroll(e->child()));
        e->child()->installEventFilter(new TextSizeKeys(e->child(), textKeys_));
    }
}

void PageView::resizeEvent(QResizeEvent* e) {
    QWebEngineView::resizeEvent(e);
    for (QObject* c : children()) {
        if (auto* r = dynamic_cast<PageReader*>(c)) r->setGeometry(rect());
    }
}

// The engine asks this when Tab leaves the page's last link (or Shift+Tab its first).
bool PageView::focusNextPrevChild(bool next) {
    if (tabOut_ && tabOut_(next)) return true;
    return QWebEngineView::focusNextPrevChild(next);
}

// ---- web view ----

QtWebView::QtWebView(QWidget& window, WebViewHost host) : window_(window), host_(std::move(host)) {
    discard_.setSingleShot(true);
    QObject::connect(&discard_, &QTimer::timeout, [this] {
        if (view_ && !attached_) view_->page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    });
    emptied_.setSingleShot(true);
    QObject::connect(&emptied_, &QTimer::timeout, [this] {
        host_.gate([&] {
            if (onLocation_) onLocation_(kHtmlLocation);
            if (onComplete_) onComplete_();
        });
    });
    readWait_.setSingleShot(true);
    QObject::connect(&readWait_, &QTimer::timeout, [this] { deliverReaders(false); });
}

QtWebView::~QtWebView() {
    if (host_.gone) host_.gone(this);
    deliverReaders(false);
    onLocation_ = nullptr;
    onComplete_ = nullptr;
    dropView();
}

void QtWebView::makeView() {
    if (view_) return;
    view_ = new PageView(
        window_, [this](bool forward) { return host_.tabOut && host_.tabOut(*view_, forward); },
        [this](int step) {
            host_.gate([&] {
                if (host_.textKeys) host_.textKeys(step);
            });
        });
    view_->hide();
    view_->setGeometry(toQRect(rect_));
    // The page goes after the view, once the view is wholly gone (dropView): a page deleted among the
    // view's children would end its pending reads while the view is half destroyed. The window
    // holds it, after the view, for the case that the window goes first.
    view_->setPage(new ContentPage(&window_));
    // The engine rounds the "normal" spacing of lines to whole pixels of the font at its zoomed size,
    // so a larger text size would not grow the lines by the same share as the letters. The
    // spacing of the app's font (Liberation Sans: 1.15 of its size), as a number, scales exactly.
    // Set through the page's style object from the app's own world: no page script runs for it.
    QWebEngineScript spacing;
    spacing.setName(QStringLiteral("line-spacing"));
    spacing.setInjectionPoint(QWebEngineScript::DocumentReady);
    spacing.setWorldId(QWebEngineScript::ApplicationWorld);
    spacing.setSourceCode(
        QStringLiteral("if (document.documentElement && !document.documentElement.style.lineHeight)"
                       " document.documentElement.style.lineHeight = '1.15';"));
    view_->page()->scripts().insert(spacing);
    // A phone's page scrolls without bars; the wheel and the keys still scroll it.
    view_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
        pageScale_ = locationOf(url) == kHtmlLocation ? htmlScale_ : 1.0;
        applyZoom();
        host_.gate([&] {
            if (onLocation_) onLocation_(locationOf(url));
        });
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) { loaded(); });
}

void QtWebView::loaded() {
    awaiting_ = false;
    // A load may reset the zoom; the page shown keeps its own.
    applyZoom();
    deliverReaders(true);
    const QString pageTitle = QString::fromStdString(title());
    // The engine answers later, or (with nothing) while the page is destroyed: by then this web view
    // or its engine view may be gone.
    view_->page()->toPlainText([this, alive = std::weak_ptr<char>(alive_),
                                view = QPointer<QObject>(view_.data()), pageTitle](const QString& text) {
        if (!alive.expired() && view && view.data() == static_cast<QObject*>(view_.data()))
            readAloud(pageTitle, text);
    });
    host_.gate([&] {
        if (onComplete_) onComplete_();
    });
}

void QtWebView::setZoom(double zoom) {
    host_.zoom = zoom;
    applyZoom();
}

void QtWebView::applyZoom() {
    if (!view_) return;
    const double zoom = std::clamp(pageScale_ * host_.zoom, kMinZoom, kMaxZoom);
    if (view_->zoomFactor() != zoom) view_->setZoomFactor(zoom);
}

void QtWebView::dropView() {
    discard_.stop();
    if (!view_) return;
    releaseFocus();
    focusBack_ = false;
    // Only the view's own connections: Qt's accessibility cache learns through the view's destroyed()
    // that its interface goes too. Left behind, that interface would be handed to the next view made
    // where this one was in memory, and a screen reader asking it anything would crash the app.
    QObject::disconnect(view_, nullptr, view_, nullptr);
    view_->hide();
    // Later: a view may be dropped from inside one of its own signals.
    QWebEnginePage* page = view_->page();
    view_->deleteLater();
    if (page) page->deleteLater();
    view_ = nullptr;
    deliverReaders(false);
    if (awaiting_) {
        awaiting_ = false;
        emptied_.start(0);
    }
}

bool QtWebView::hasFocusInside() const {
    QWidget* has = window_.focusWidget();
    return view_ && has && (has == view_ || view_->isAncestorOf(has));
}

// Keyboard focus never stays in a view that is gone from the screen. A page moved aside while it
// stays attached (the next article renders there) gets it back when it shows again; a page hidden
// leaves it to the app's controls.
void QtWebView::releaseFocus(bool comeBack) {
    if (!hasFocusInside()) return;
    focusBack_ = comeBack;
    window_.setFocus(Qt::OtherFocusReason);
}

void QtWebView::readAloud(const QString& title, const QString& text) {
    // The same page read again (a load that changed nothing) keeps its reader and its caret.
    if (PageReader* same = PageReader::of(view_);
        same && same->title() == title && same->lines().text() == PageLines(text).text())
        return;
    std::unique_ptr<PageReader> before(PageReader::of(view_));
    // The keyboard goes to the new page's text when it was on the page that this one replaces (its
    // text, or the link that was followed); a reader already on the first page's links keeps them.
    const bool hadFocus = hasFocusInside() && before;
    if (text.trimmed().isEmpty() && title.isEmpty()) return;
    auto* made = new PageReader(*view_, title, text);  // owned by the view (Qt parent)
    QPointer<QObject> reader(made);
    // In a world of the app's own, which runs where the page's scripts are off.
    view_->page()->runJavaScript(
        QStringLiteral(
            "document.querySelector('a[href], input, button, select, textarea, [tabindex]') !== null"),
        QWebEngineScript::ApplicationWorld, [reader](const QVariant& links) {
            // A reader on its way out is no longer one.
            if (auto* r = dynamic_cast<PageReader*>(reader.data()); r && links.isValid())
                r->setLinks(links.toBool());
        });
    if (hadFocus || focusBack_) focusReader(*made);
    before.reset();  // after the new one has the keyboard, so that it does not go elsewhere first
    if (host_.pageRead && onScreen() && view_->isVisible()) host_.pageRead(*view_);
}

void QtWebView::focusReader(PageReader& reader) {
    if (!onScreen() || !view_->isVisible()) return;
    const bool back = focusBack_;
    focusBack_ = false;
    // Coming back to a page that was moved aside: unless the reader went on to a control meanwhile.
    if (back && !hasFocusInside() && host_.keyboardFree && !host_.keyboardFree()) return;
    reader.setFocus(Qt::OtherFocusReason);
}

void QtWebView::setRect(const platform::PixelRect& r) {
    rect_ = r;
    if (!view_) return;
    view_->setGeometry(toQRect(r));
    if (!onScreen()) releaseFocus(attached_);
}

void QtWebView::attach() {
    attached_ = true;
    discard_.stop();
    if (pending_) {
        makeView();
        start(*pending_);
        pending_.reset();
    }
    show();
}

void QtWebView::show() {
    if (!view_) return;
    view_->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    view_->setGeometry(toQRect(rect_));
    view_->show();
    view_->raise();
    if (PageReader* reader = PageReader::of(view_); reader && focusBack_) focusReader(*reader);
}

void QtWebView::detach() {
    attached_ = false;
    if (!view_) return;
    releaseFocus();
    view_->hide();
    if (empty_) {
        dropView();
        return;
    }
    // Hidden, a page takes no time; hidden for longer, it gives its memory back and reloads on return.
    view_->page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    discard_.start(host_.discardAfterMs);
}

void QtWebView::start(const Load& l) {
    awaiting_ = true;
    if (l.html) {
        // The page's base is kHtmlLocation, so the app recognises its own page by its location.
        pageScale_ = htmlScale_;
        applyZoom();
        page().prepareFor(true);
        view_->setHtml(withContentPolicy(l.content, frameSources_), QUrl(QString::fromLatin1(kHtmlLocation)));
    } else {
        page().prepareFor(false);
        view_->load(QUrl(l.content));
    }
}

ContentPage& QtWebView::page() const {
    return static_cast<ContentPage&>(*view_->page());
}

void QtWebView::loadUrl(const std::string& url) {
    empty_ = false;
    const Load l{false, QString::fromStdString(url)};
    if (!attached_) {
        pending_ = l;
        return;
    }
    makeView();
    start(l);
    show();
}

void QtWebView::allowFrames(std::vector<std::string> addresses) {
    frameSources_ = frameSources(addresses);
}

void QtWebView::loadHtml(const std::string& html) {
    const QString page = QString::fromStdString(html);
    // A desktop web view ignores the viewport's initial scale, which the app's pages are made
    // for; it becomes part of the view's zoom, as on a phone.
    htmlScale_ = viewportInitialScale(viewportContent(page));
    pending_.reset();
    empty_ = html.empty();
    if (empty_) focusBack_ = false;
    if (!empty_ && !attached_) {
        pending_ = Load{true, page};
        return;
    }
    if (empty_ && !(view_ && attached_)) {
        // Nothing shows it: no engine needs to load it, but its load ends as any other.
        dropView();
        emptied_.start(0);
        return;
    }
    makeView();
    start({true, page});
    show();
}

std::string QtWebView::locationOf(const QUrl& url) {
    if (url.isEmpty() || url.scheme() == QLatin1String("data")) return kHtmlLocation;
    return url.toString().toStdString();
}

std::string QtWebView::location() const {
    if (pending_) return pending_->html ? kHtmlLocation : pending_->content.toStdString();
    return view_ ? locationOf(view_->url()) : std::string(kHtmlLocation);
}

bool QtWebView::canGoBack() const {
    return view_ && view_->history()->canGoBack();
}

void QtWebView::goBack() {
    if (view_) view_->back();
}

// The page's own title, as a screen reader announces it; none when the engine shows the address.
std::string QtWebView::title() const {
    const QString t = view_ && !pending_ ? view_->title() : QString();
    if (t.isEmpty() || QUrl(t) == view_->url() || t.startsWith(QLatin1String("data:"))) return {};
    return t.toStdString();
}

std::string QtWebView::describe() const {
    std::string out = "webview " + rectText(rect_) + (attached_ ? " attached " : " detached ") + location();
    if (const std::string t = title(); !t.empty()) out += "\n    title \"" + t + "\"";
    return out;
}

bool QtWebView::onScreen() const {
    return attached_ && toQRect(rect_).intersects(window_.rect());
}

void QtWebView::readPage(std::function<void(PageText)> done) {
    if (!view_ || (!awaiting_ && !pending_)) {
        deliverPage(std::move(done), !pending_);
        return;
    }
    readers_.push_back(std::move(done));
    if (!readWait_.isActive()) readWait_.start(kReadWaitMs);
}

void QtWebView::deliverReaders(bool loaded) {
    readWait_.stop();
    auto readers = std::move(readers_);
    readers_.clear();
    for (auto& r : readers) deliverPage(std::move(r), loaded);
}

void QtWebView::deliverPage(std::function<void(PageText)> done, bool loaded) const {
    PageText p{location(), title(), {}, loaded};
    if (!view_) {
        done(std::move(p));
        return;
    }
    // The engine answers later; a page that goes first answers with nothing.
    view_->page()->toPlainText([p = std::move(p), done = std::move(done)](const QString& text) mutable {
        p.text = text.toStdString();
        done(std::move(p));
    });
}

}  // namespace qtport
