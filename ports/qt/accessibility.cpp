#include "ports/qt/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

#include "ports/qt/accessible_node.h"
#include "ports/qt/page_reader.h"
#include "ports/qt/qt_device.h"

namespace qtport {

namespace {

constexpr const char* kOwnerProperty = "zdvAccessibility";
constexpr int kTapMs = 60;      // between the press and the release of a tap made for a reader
constexpr int kSettleMs = 450;  // a new screen has mostly slid in by then
constexpr int kSettleAgainMs = 150;
constexpr int kSettleTries = 12;

// The phone window is a plain QWidget, and the application lists only the windows that show;
// other objects (the web engine's own among them) are not touched at all.
QAccessibleInterface* windowFactory(const QString& className, QObject* o) {
    if (o == qApp && className == QLatin1String("QApplication")) return new AccessibleApplication;
    if (className != QLatin1String("QWidget")) return nullptr;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    if (auto* reader = dynamic_cast<PageReader*>(w)) return new AccessiblePageReader(reader);
    const QVariant owner = w->property(kOwnerProperty);
    if (!owner.isValid()) return nullptr;
    return new AccessibleWindow(w, *reinterpret_cast<Accessibility*>(owner.value<quintptr>()));
}

// Inside a page, Tab moves through the page's own links first.
bool insidePage(QObject* o) {
    for (; o; o = o->parent()) {
        if (qobject_cast<QWebEngineView*>(o)) return true;
    }
    return false;
}

// The reading-order band of a native view's centre, as the tree orders the top level.
double band(double centreY) {
    return std::floor(centreY / 8);
}

}  // namespace

Accessibility::Accessibility(QtDevice& device) : device_(device) {
    window().setProperty(kOwnerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    QAccessible::installFactory(windowFactory);
    qApp->installEventFilter(this);
    settle_.setSingleShot(true);
    // As an event of the app: the clock first brought up to date, so what slides has arrived.
    connect(&settle_, &QTimer::timeout, this, [this] { device_.runEvent([this] { settle(); }); });
    release_.setSingleShot(true);
    connect(&release_, &QTimer::timeout, this, [this] { device_.release(releaseAt_); });
}

Accessibility::~Accessibility() {
    qApp->removeEventFilter(this);
    for (const auto& [node, e] : interfaces_) QAccessible::deleteAccessibleInterface(e.id);
    window().setProperty(kOwnerProperty, QVariant());
    QAccessible::removeFactory(windowFactory);
}

QWidget& Accessibility::window() const {
    return device_.window();
}

AccessTree Accessibility::tree() const {
    QWidget* w = &device_.window();
    return AccessTree(device_.stage().top(), w->width(), w->height(), [w](stage::Point p) {
        return w->childAt(QPoint(static_cast<int>(p.x), static_cast<int>(p.y))) != nullptr;
    });
}

QAccessibleInterface* Accessibility::interfaceFor(stage::Node* n) {
    if (!n) return nullptr;
    auto it = interfaces_.find(n);
    if (it != interfaces_.end()) {
        if (it->second.node.lock().get() == n) return QAccessible::accessibleInterface(it->second.id);
        QAccessible::deleteAccessibleInterface(it->second.id);  // a new node where a gone one was
        interfaces_.erase(it);
    }
    auto* iface = new AccessibleNode(*this, n->weak_from_this());
    const auto id = QAccessible::registerAccessibleInterface(iface);
    interfaces_[n] = {n->weak_from_this(), id};
    return iface;
}

void Accessibility::purge() {
    for (auto it = interfaces_.begin(); it != interfaces_.end();) {
        if (it->second.node.expired()) {
            QAccessible::deleteAccessibleInterface(it->second.id);
            it = interfaces_.erase(it);
        } else {
            ++it;
        }
    }
}

stage::Node* Accessibility::focusedNode() const {
    return focus_.lock().get();
}

bool Accessibility::activate(stage::Node& n) {
    bringIntoView(n);
    const auto at = tree().tapPoint(n);
    if (!at) return false;
    lastUsed_ = n.weak_from_this();
    lastUsedOn_ = screenNow();
    usedSinceChange_ = true;
    if (release_.isActive()) {  // the tap before this one ends first
        release_.stop();
        device_.release(releaseAt_);
    }
    releaseAt_ = QPointF(at->x, at->y);
    device_.press(releaseAt_);
    release_.start(kTapMs);
    return true;
}

void Accessibility::bringIntoView(stage::Node& n) {
    const AccessTree t = tree();
    if (t.showing(n)) return;
    stage::Node* list = t.scroller(n);
    if (!list) return;
    const auto toList = list->matrixToRoot().inverted();
    if (!toList) return;
    const stage::Rect r = toList->mapBounds(t.bounds(n));
    device_.runEvent([&] { list->access().scrollIntoView(r); });
}

bool Accessibility::focus(stage::Node& n) {
    const auto order = tree().focusOrder();
    if (std::find(order.begin(), order.end(), &n) == order.end()) return false;
    focusStop({&n, nullptr});
    return true;
}

std::vector<Accessibility::Stop> Accessibility::stops() const {
    std::vector<Stop> out;
    const AccessTree t = tree();
    std::vector<QWidget*> views;
    for (QObject* o : window().children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A page rendered unseen beside the screen is not a stop.
        if (w && w->isVisible() && !w->isWindow() && w->geometry().intersects(window().rect())) {
            views.push_back(w);
        }
    }
    std::sort(views.begin(), views.end(),
              [](QWidget* a, QWidget* b) { return a->geometry().center().y() < b->geometry().center().y(); });
    auto view = views.begin();
    for (stage::Node* n : t.focusOrder()) {
        stage::Rect r = t.visibleRect(*n);
        if (r.empty()) r = t.bounds(*n);
        // A native view comes before the first node of a later band; a node out of sight in a list
        // keeps the place of the list.
        const double nodeBand = t.showing(*n) ? band(r.y + r.height / 2) : -1;
        while (view != views.end() && nodeBand >= 0 && band((*view)->geometry().center().y()) < nodeBand) {
            out.push_back({nullptr, *view++});
        }
        out.push_back({n, nullptr});
    }
    for (; view != views.end(); ++view) out.push_back({nullptr, *view});
    return out;
}

int Accessibility::currentStop(const std::vector<Stop>& s) const {
    QWidget* has = QApplication::focusWidget();
    const stage::Node* node = focusedNode();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].node && s[i].node == node && has == &window()) return static_cast<int>(i);
        if (s[i].view && has && (has == s[i].view || s[i].view->isAncestorOf(has)))
            return static_cast<int>(i);
    }
    return -1;
}

void Accessibility::moveFocus(bool forward) {
    keyboardUsed_ = true;
    usedSinceChange_ = true;
    const auto s = stops();
    remember(s);
    if (s.empty()) return;
    const int n = static_cast<int>(s.size());
    const int at = currentStop(s);
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    focusStop(s[static_cast<std::size_t>(next)], forward);
}

bool Accessibility::leaveView(QWidget& view, bool forward) {
    keyboardUsed_ = true;
    const auto s = stops();
    remember(s);
    const auto it = std::find_if(s.begin(), s.end(), [&](const Stop& stop) { return stop.view == &view; });
    if (it == s.end() || s.size() < 2) return false;
    const auto n = static_cast<std::ptrdiff_t>(s.size());
    const auto at = it - s.begin();
    focusStop(s[static_cast<std::size_t>((at + (forward ? 1 : n - 1)) % n)], forward);
    return true;
}

void Accessibility::pageShown(QWidget& view) {
    if (!keyboardUsed_ && !QAccessible::isActive()) return;
    if (std::any_of(knownViews_.begin(), knownViews_.end(), [&](const auto& k) { return k.data() == &view; }))
        return;
    usedSinceChange_ = false;
    settling_.clear();
    settleTries_ = 0;
    settle_.start(kSettleAgainMs);
}

void Accessibility::focusStop(const Stop& s, bool forward) {
    if (s.view) {
        focus_.reset();
        // A page entered by Tab starts at its text, by Shift+Tab at its last link.
        if (PageReader* reader = PageReader::of(s.view); reader && forward) {
            reader->setFocus(Qt::TabFocusReason);
        } else {
            s.view->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        window().update();
        notifyFocus();
        return;
    }
    bringIntoView(*s.node);
    focus_ = s.node->weak_from_this();
    lastUsed_ = focus_;
    lastUsedOn_ = screenNow();
    window().setFocus(Qt::TabFocusReason);
    window().update();
    notifyFocus();
}

// The node that had the focus is told it lost it too: a reader's cache would keep it focused.
void Accessibility::notifyFocus() {
    stage::Node* n = focusedNode();
    if (!QAccessible::isActive()) return;
    if (auto before = announcedFocus_.lock(); before && before.get() != n && tree().exposed(*before)) {
        QAccessible::State focusedChanged;
        focusedChanged.focused = true;
        QAccessibleStateChangeEvent lost(interfaceFor(before.get()), focusedChanged);
        QAccessible::updateAccessibility(&lost);
    }
    announcedFocus_ = focus_;
    if (!n) return;
    QAccessibleEvent e(interfaceFor(n), QAccessible::Focus);
    QAccessible::updateAccessibility(&e);
}

void Accessibility::remember(const std::vector<Stop>& s) {
    knownNodes_.clear();
    knownViews_.clear();
    for (const auto& stop : s) {
        if (stop.node) knownNodes_.push_back(stop.node->weak_from_this());
        if (stop.view) knownViews_.emplace_back(stop.view);
    }
}

// The screen changed a moment ago: the focus goes to the first stop that is new on it, a dialog's
// first button before all else.
void Accessibility::settle() {
    const auto s = stops();
    // Still sliding in (or a view still to come): look again a little later, for two seconds at most.
    std::vector<const void*> shape;
    const AccessTree now = tree();
    for (const auto& stop : s) {
        shape.push_back(stop.node ? static_cast<const void*>(stop.node) : stop.view);
        shape.push_back(stop.node && now.showing(*stop.node) ? stop.node : nullptr);
    }
    if (shape != settling_ && settleTries_ < kSettleTries) {
        settling_ = std::move(shape);
        ++settleTries_;
        settle_.start(kSettleAgainMs);
        return;
    }
    settling_.clear();
    settleTries_ = 0;
    // The reader has already pressed something here: the focus is not taken from them.
    if (usedSinceChange_) {
        remember(s);
        return;
    }
    const Stop* target = nullptr;
    const AccessTree t = tree();
    for (const auto& stop : s) {
        if (stop.node && t.parentOf(*stop.node) &&
            t.parentOf(*stop.node)->access().role == stage::Role::Dialog) {
            target = &stop;
            break;
        }
    }
    // A field the app put the focus in keeps it.
    QWidget* has = QApplication::focusWidget();
    for (const auto& stop : s) {
        if (target) break;
        // A page's text is not such a field: on a new screen, the page it was in is old.
        if (stop.view && has && (has == stop.view || stop.view->isAncestorOf(has)) &&
            !qobject_cast<QWebEngineView*>(stop.view))
            target = &stop;
    }
    // Back on a screen: the control it was left from.
    if (!target) target = openerOf(screen_, s);
    // A page that opened: its text, so that a reader reads it.
    for (const auto& stop : s) {
        if (target) break;
        const bool known = std::any_of(knownViews_.begin(), knownViews_.end(),
                                       [&](const auto& k) { return k.data() == stop.view; });
        if (stop.view && !known && PageReader::of(stop.view)) target = &stop;
    }
    for (const auto& stop : s) {
        if (target) break;
        const bool known = stop.node ? std::any_of(knownNodes_.begin(), knownNodes_.end(),
                                                   [&](const auto& k) { return k.lock().get() == stop.node; })
                                     : std::any_of(knownViews_.begin(), knownViews_.end(),
                                                   [&](const auto& k) { return k.data() == stop.view; });
        if (!known) target = &stop;
    }
    remember(s);
    if (target) focusStop(*target);
}

const Accessibility::Stop* Accessibility::openerOf(const std::string& screen,
                                                   const std::vector<Stop>& s) const {
    const auto it = openers_.find(screen);
    if (it == openers_.end()) return nullptr;
    const auto opener = it->second.lock();
    for (const auto& stop : s) {
        if (stop.node && stop.node == opener.get()) return &stop;
    }
    return nullptr;
}

// An alert is read out when it shows and whenever what it says changes.
void Accessibility::announceAlerts() {
    const AccessTree t = tree();
    std::map<const stage::Node*, std::pair<std::weak_ptr<stage::Node>, std::string>> now;
    std::vector<stage::Node*> todo{t.top()};
    while (!todo.empty()) {
        stage::Node* n = todo.back();
        todo.pop_back();
        if (!n->visible()) continue;
        if (n->access().role == stage::Role::Alert) {
            std::string said = stage::accessibleName(*n);
            if (said.empty()) continue;
            const auto before = alerts_.find(n);
            const bool fresh = before == alerts_.end() || before->second.first.lock().get() != n ||
                               before->second.second != said;
            now[n] = {n->weak_from_this(), said};
            if (fresh) {
                QAccessibleEvent shown(interfaceFor(n), QAccessible::ObjectShow);
                QAccessible::updateAccessibility(&shown);
                QAccessibleEvent named(interfaceFor(n), QAccessible::NameChanged);
                QAccessible::updateAccessibility(&named);
                QAccessibleEvent alert(interfaceFor(n), QAccessible::Alert);
                QAccessible::updateAccessibility(&alert);
            }
            continue;
        }
        // Last child first onto the stack: alerts are read in drawing order.
        for (auto c = n->children().rbegin(); c != n->children().rend(); ++c) todo.push_back(c->get());
    }
    alerts_ = std::move(now);
}

std::string Accessibility::screenNow() const {
    std::string key = screenKey_ ? screenKey_() : std::string();
    // A dialog that shows is a screen of its own.
    std::vector<const stage::Node*> todo{&device_.stage().top()};
    while (!todo.empty()) {
        const stage::Node* n = todo.back();
        todo.pop_back();
        if (!n->visible()) continue;
        if (n->access().role == stage::Role::Dialog) {
            key += "|" + std::to_string(reinterpret_cast<std::uintptr_t>(n));
            continue;
        }
        for (const auto& c : n->children()) todo.push_back(c.get());
    }
    return key;
}

void Accessibility::afterEvent() {
    purge();
    if (auto n = focus_.lock(); n && !tree().exposed(*n)) {
        focus_.reset();
        window().update();
        notifyFocus();
    }
    if (QAccessible::isActive()) announceAlerts();
    if (!keyboardUsed_ && !QAccessible::isActive()) return;
    const std::string now = screenNow();
    if (now == screen_) return;
    if (lastUsedOn_ == screen_ && !lastUsed_.expired()) openers_[screen_] = lastUsed_;
    screen_ = now;
    usedSinceChange_ = false;
    settling_.clear();
    settleTries_ = 0;
    settle_.start(kSettleMs);
}

void Accessibility::drawFocus(QPainter& p, ports::Renderer& renderer) const {
    stage::Node* n = focusedNode();
    if (!n || !window().hasFocus()) return;
    const stage::Rect r = tree().visibleRect(*n);
    if (r.empty()) return;
    const QRectF focused(r.x, r.y, r.width, r.height);
    // What lies under the ring, drawn again when the tree or the place changed.
    const std::uint64_t revision = device_.stage().top().revision();
    if (ring_.revision != revision || ring_.rect != focused) {
        const QRect around = focused.adjusted(-4, -4, 4, 4).toAlignedRect();
        QImage under(around.size(), QImage::Format_RGB32);
        under.fill(Qt::white);
        QPainter up(&under);
        up.setRenderHint(QPainter::Antialiasing);
        up.translate(-around.topLeft());
        up.setClipRect(around);
        renderer.draw(up, device_.stage().top(), around);
        up.end();
        ring_ = {revision, focused, ringPiecesFor(under, focused.translated(-around.topLeft()))};
        for (RingPiece& piece : ring_.pieces) piece.clip.translate(around.topLeft());
    }
    drawRing(p, focused, ring_.pieces);
}

bool Accessibility::eventFilter(QObject* watched, QEvent* e) {
    // The window has the keyboard again (a dialog such as the photo picker closed): a reader is told
    // where the focus is, after the window itself.
    if (e->type() == QEvent::FocusIn && watched == &window() &&
        static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason) {
        QTimer::singleShot(0, this, [this] {
            if (window().hasFocus() && focusedNode()) {
                announcedFocus_.reset();
                notifyFocus();
            }
        });
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != &window()) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (insidePage(w)) return false;  // the page hands the focus back past its last link
            moveFocus(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (w != &window()) return false;  // a web view or text field has the key
            if (auto n = focus_.lock()) activate(*n);
            return true;
        default:
            return false;
    }
}

}  // namespace qtport
