#include "ports/qt/script.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "ports/common/file_bytes.h"
#include "ports/qt/tree_text.h"

namespace qtport {

namespace {

// How many numbers each step takes; -1: the rest of the line is its text.
const std::map<std::string, int>& arity() {
    static const std::map<std::string, int> kSteps{
        {"wait", 1},  {"tap", 2},    {"drag", 5},     {"back", 0},       {"menu", 0},  {"search", 0},
        {"turn", -1}, {"type", -1},  {"activate", 0}, {"deactivate", 0}, {"shot", -1}, {"tree", -1},
        {"pick", -1}, {"stats", -1}, {"page", -1},    {"until", -1},     {"quit", 0}};
    return kSteps;
}

constexpr double kTapMs = 80;
constexpr int kUntilPollMs = 50;
constexpr double kUntilLimitMs = 30000;
// One move of the finger per frame at 60 frames a second, about 16.7 ms.
constexpr double kDragStepMs = 1000.0 / 60.0;

}  // namespace

// Stops at the first bad line and returns with error set; the steps read before it stay in the
// result, so a caller has to look at error first, as loadScript() does.
Script parseScript(const std::string& source) {
    Script script;
    std::istringstream in(source);
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        // With Windows line ends the carriage return would otherwise become part of a text
        // argument, such as a file name.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        ScriptStep s;
        s.line = lineNo;
        // Blank lines and comments give no step but still count in lineNo, so messages match the
        // lines of the file.
        if (!(words >> s.op) || s.op[0] == '#') continue;
        auto it = arity().find(s.op);
        if (it == arity().end()) {
            script.error = "line " + std::to_string(lineNo) + ": unknown step '" + s.op + "'";
            return script;
        }
        if (it->second < 0) {
            // The blanks before the text are skipped, those inside and after it are kept: "type  a
            // b" types "a b".
            std::getline(words >> std::ws, s.text);
            // A bare "type" is allowed and types nothing, though it still needs a focused field
            // when it runs.
            const bool needsText = s.op != "type";
            const bool badTurn =
                s.op == "turn" && s.text != "left" && s.text != "right" && s.text != "upright";
            if ((needsText && s.text.empty()) || badTurn) {
                script.error = "line " + std::to_string(lineNo) + ": '" + s.op + "' needs an argument";
                return script;
            }
        } else {
            // Reads until something is not a number. "tap 10 20" gives two and reaches the end of
            // the line; "tap 10 20 x" also gives two but stops at the x, so the eof() test rejects
            // it.
            double v = 0;
            while (words >> v) s.numbers.push_back(v);
            if (static_cast<int>(s.numbers.size()) != it->second || !words.eof()) {
                script.error = "line " + std::to_string(lineNo) + ": '" + s.op + "' takes " +
                               std::to_string(it->second) + " numbers";
                return script;
            }
        }
        script.steps.push_back(std::move(s));
    }
    return script;
}

std::optional<Script> loadScript(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    Script s = parseScript(ss.str());
    if (!s.error.empty()) {
        error = path + ", " + s.error;
        return std::nullopt;
    }
    return s;
}

ScriptRunner::ScriptRunner(QtDevice& device, Script script, ScriptHooks hooks, std::function<void(int)> done)
    : device_(device), script_(std::move(script)), hooks_(std::move(hooks)), done_(std::move(done)) {
    // A script chooses the photos itself (`pick`): no dialog waits for a reader.
    device_.photoPicker().setScripted(true);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The callback is moved out before it runs, because it usually stores the next one in
        // onTimer_. Clearing onTimer_ after the call would wipe that successor, and the script
        // would stop.
        auto fn = std::move(onTimer_);
        onTimer_ = nullptr;
        if (fn) fn();
    });
}

void ScriptRunner::start() {
    // Even the first step waits for the event loop, so nothing of the script runs inside start().
    onTimer_ = [this] { next(); };
    timer_.start(0);
}

void ScriptRunner::after(double ms) {
    onTimer_ = [this] { next(); };
    // A negative wait becomes 0, and fractions of a millisecond are cut off.
    timer_.start(static_cast<int>(std::max(0.0, ms)));
}

void ScriptRunner::next() {
    // Checked before each step, so an exit asked for by the app or by a step ends the script with
    // the status so far and skips the rest.
    if (device_.exitRequested()) {
        done_(status_);
        return;
    }
    if (index_ >= script_.steps.size()) {
        done_(status_);
        return;
    }
    // index_ moves on before the step runs, so whatever calls next() afterwards gets the following
    // step.
    const ScriptStep& s = script_.steps[index_++];
    if (!run(s)) status_ = 1;
}

QPointF ScriptRunner::toPixels(double x, double y) const {
    // The scale is asked for at each point, not stored, so a change during the script is taken up.
    // With a scale of 1.5, (100, 40) becomes (150, 60).
    const double k = hooks_.unitsToPixels ? hooks_.unitsToPixels() : 1.0;
    return {x * k, y * k};
}

// Just prints; the status is set by next() when run() returns false, or by writePages() itself.
void ScriptRunner::fail(const ScriptStep& s, const std::string& why) {
    std::fprintf(stderr, "script line %d (%s): %s\n", s.line, s.op.c_str(), why.c_str());
}

// Runs one step and arranges the next; false when the step failed (the script goes on).
bool ScriptRunner::run(const ScriptStep& s) {
    const auto& n = s.numbers;
    bool ok = true;
    if (s.op == "wait") {
        after(n[0]);
        return true;
    }
    if (s.op == "until") {
        until(s, 0);
        return true;
    }
    if (s.op == "tap") {
        tap(toPixels(n[0], n[1]));
        return true;
    }
    if (s.op == "drag") {
        drag(toPixels(n[0], n[1]), toPixels(n[2], n[3]), n[4]);
        return true;
    }
    if (s.op == "quit") {
        device_.exitApp();
        after(0);
        return true;
    }
    if (s.op == "page") {
        writePages(s);
        return true;
    }
    if (s.op == "back") device_.key(platform::SystemKey::Back);
    if (s.op == "menu") device_.key(platform::SystemKey::Menu);
    if (s.op == "search") device_.key(platform::SystemKey::Search);
    if (s.op == "turn")
        device_.turn(s.text == "left" ? Turn::Left : s.text == "right" ? Turn::Right : Turn::Upright);
    if (s.op == "activate") device_.setActive(true);
    if (s.op == "deactivate") device_.setActive(false);
    if (s.op == "type" && !type(s.text)) {
        fail(s, "no text field has the focus");
        ok = false;
    }
    if (s.op == "shot" && !device_.window().grab().save(QString::fromStdString(s.text))) {
        fail(s, "cannot write " + s.text);
        ok = false;
    }
    if (s.op == "pick" && !pick(s.text)) {
        fail(s, "cannot read " + s.text);
        ok = false;
    }
    if (s.op == "tree" && !writeTree(s.text)) {
        fail(s, "cannot write " + s.text);
        ok = false;
    }
    if (s.op == "stats" && !writeStats(s.text)) {
        fail(s, "cannot write " + s.text);
        ok = false;
    }
    after(0);
    return ok;
}

// A mouse event at px of the window, given to a native view's widget.
void ScriptRunner::sendMouse(QWidget& child, QEvent::Type type, QPointF px, Qt::MouseButtons buttons) {
    const QPointF local = child.mapFrom(&device_.window(), px);
    // Qt names in button what changed and in buttons what is held: a move changes none while the
    // left is down, and a release names the left with none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, child.mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&child, &e);
}

// A native view under the finger takes the tap itself; elsewhere it goes to the stage.
void ScriptRunner::tap(QPointF px) {
    QWidget* child = device_.window().childAt(px.toPoint());
    if (child) {
        sendMouse(*child, QEvent::MouseButtonPress, px, Qt::LeftButton);
        child->setFocus(Qt::MouseFocusReason);
        // The press itself may destroy the widget before the timer fires. The QPointer is then
        // null, the release is skipped and the script still goes on.
        onTimer_ = [this, child = QPointer<QWidget>(child), px] {
            if (child) sendMouse(*child, QEvent::MouseButtonRelease, px, Qt::NoButton);
            next();
        };
    } else {
        // Takes the focus away from any field being edited, as a tap outside it should.
        device_.window().setFocus(Qt::MouseFocusReason);
        device_.press(px);
        onTimer_ = [this, px] {
            device_.release(px);
            next();
        };
    }
    timer_.start(static_cast<int>(kTapMs));
}

// Over a native view the finger drags in it (a page scrolls); elsewhere on the stage.
void ScriptRunner::drag(QPointF from, QPointF to, double ms) {
    QWidget* child = device_.window().childAt(from.toPoint());
    if (child) {
        sendMouse(*child, QEvent::MouseButtonPress, from, Qt::LeftButton);
    } else {
        device_.window().setFocus(Qt::MouseFocusReason);
        device_.press(from);
    }
    // For 310 ms this gives 18 steps (18.6 cut down) of 17 ms each; for 10 ms the count would be
    // 0, so it is raised to one step. The interval needs the step count and is filled in
    // afterwards.
    drag_ = Drag{from, to, std::max(1, static_cast<int>(ms / kDragStepMs)), 0, 0, child != nullptr, child};
    drag_.intervalMs = static_cast<int>(ms / drag_.steps);
    onTimer_ = [this] { dragStep(); };
    timer_.start(drag_.intervalMs);
}

// One frame of a drag: the finger moves on, and lifts at the end.
void ScriptRunner::dragStep() {
    ++drag_.done;
    // Worked out from the start point rather than added up, so the last step lands exactly on the
    // end. From x 100 to 280 in 18 steps, the ninth is at 190.
    const QPointF p = drag_.from + (drag_.to - drag_.from) * (static_cast<double>(drag_.done) / drag_.steps);
    const bool last = drag_.done >= drag_.steps;
    // inView remembers where the drag began, apart from the pointer: if the widget goes midway,
    // the remaining moves are dropped instead of reaching a stage that had no press.
    if (drag_.inView) {
        if (QWidget* child = drag_.view) {
            sendMouse(*child, QEvent::MouseMove, p, Qt::LeftButton);
            if (last) sendMouse(*child, QEvent::MouseButtonRelease, p, Qt::NoButton);
        }
    } else {
        device_.move(p);
        if (last) device_.release(p);
    }
    if (last) {
        next();
        return;
    }
    // The timer fires once and has cleared onTimer_, so both are set again for each frame.
    onTimer_ = [this] { dragStep(); };
    timer_.start(drag_.intervalMs);
}

// Types into the field that has the focus, key by key, as a keyboard would.
bool ScriptRunner::type(const std::string& text) {
    // The window's own focus: the app's focus() holds even while the window is not active.
    QWidget* target = device_.window().focusWidget();
    if (!target || target == &device_.window() || !target->isVisible()) return false;
    const QString all = QString::fromStdString(text);
    // A key per character: a character outside the BMP is two UTF-16 units and one key.
    for (qsizetype i = 0; i < all.size();) {
        const qsizetype n =
            all.at(i).isHighSurrogate() && i + 1 < all.size() && all.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString ch = all.mid(i, n);
        i += n;
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(target, &down);
        QApplication::sendEvent(target, &up);
    }
    return true;
}

// Answers the picker's next request with a file's bytes, or with a cancel; or gives the picker its
// own dialog back, for a test that works it as a reader would.
bool ScriptRunner::pick(const std::string& what) {
    if (what == "dialog") {
        device_.photoPicker().setScripted(false);
        return true;
    }
    if (what == "cancel") {
        device_.photoPicker().answer(std::nullopt);
        return true;
    }
    auto bytes = ports::readFileBytes(what);
    if (!bytes) return false;
    device_.photoPicker().answer(std::move(bytes));
    return true;
}

// Frames drawn, pixels painted and CPU time since the previous stats step (or the start), when the
// front page was complete (-1: not yet) and the requests sent so far.
bool ScriptRunner::writeStats(const std::string& path) {
    std::ofstream out(path);
    if (!out) return false;
    const std::uint64_t frames = device_.framesDrawn();
    const std::uint64_t pixels = device_.pixelsPainted();
    const double cpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const auto frontPage = hooks_.frontPageMs ? hooks_.frontPageMs() : std::nullopt;
    out << "frames " << frames - statsFrames_ << '\n'
        << "cpu_ms " << std::llround(cpuMs - statsCpuMs_) << '\n'
        << "front_page_ms " << (frontPage ? std::llround(*frontPage) : -1) << '\n'
        << "requests " << device_.qtHttp().sentCount() << '\n'
        << "net_bytes " << device_.qtHttp().networkBodyBytes() << '\n'
        << "painted_px " << pixels - statsPixels_ << '\n';
    statsFrames_ = frames;
    statsPixels_ = pixels;
    statsCpuMs_ = cpuMs;
    return static_cast<bool>(out.flush());
}

// Each web view on the screen once its page has loaded: its address, title and rendered text.
void ScriptRunner::writePages(const ScriptStep& s) {
    // The script stands still until this callback calls after(0). The step is captured by value,
    // so it does not depend on the caller's reference when the answer comes.
    device_.readShownPages([this, s](const std::vector<PageText>& pages) {
        std::ofstream out(s.text);
        for (const auto& p : pages) {
            out << "page " << p.address << '\n';
            if (!p.loaded) out << "  still loading\n";
            out << "  title " << p.title << '\n' << "  text\n";
            std::istringstream lines(p.text);
            for (std::string line; std::getline(lines, line);) {
                // The cast matters: the bytes of non-ASCII UTF-8 text can be negative as char,
                // which isspace() does not accept. Lines left empty are not written.
                while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                    line.pop_back();
                if (!line.empty()) out << "    " << line << '\n';
            }
        }
        // A file that could not be opened shows up here too, since flushing a failed stream leaves
        // it failed.
        if (!out.flush()) {
            fail(s, "cannot write " + s.text);
            status_ = 1;
        }
        after(0);
    });
}

std::vector<std::string> ScriptRunner::treeLines() const {
    std::vector<std::string> lines;
    if (hooks_.state) lines = hooks_.state();
    lines.emplace_back("tree");
    for (const auto& l : describeTree(device_.stage().top())) lines.push_back("  " + l);
    lines.emplace_back("views");
    for (const auto& l : device_.nativeViews()) lines.push_back("  " + l);
    return lines;
}

bool ScriptRunner::writeTree(const std::string& path) {
    std::ofstream out(path);
    if (!out) return false;
    for (const auto& l : treeLines()) out << l << '\n';
    return static_cast<bool>(out.flush());
}

// The next step comes once a line of the tree file holds the text ("! TEXT": once none does);
// after 30 s the step fails.
void ScriptRunner::until(const ScriptStep& s, double waitedMs) {
    const bool gone = s.text.starts_with("! ");
    const std::string text = gone ? s.text.substr(2) : s.text;
    bool found = false;
    for (const auto& l : treeLines()) found = found || l.find(text) != std::string::npos;
    if (found != gone) {
        after(0);
        return;
    }
    if (waitedMs >= kUntilLimitMs) {
        fail(s, "'" + s.text + "' did not show");
        status_ = 1;
        after(0);
        return;
    }
    onTimer_ = [this, &s, waitedMs] { until(s, waitedMs + kUntilPollMs); };
    timer_.start(kUntilPollMs);
}

}  // namespace qtport
