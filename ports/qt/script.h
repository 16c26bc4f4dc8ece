#pragma once

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ports/qt/qt_device.h"

namespace qtport {

struct ScriptStep {
    std::string op;
    std::vector<double> numbers;
    // type: the text; turn: the side; shot/tree/pick/page: the file (pick: or "cancel", or "dialog"); until:
    // what to wait for
    std::string text;
    int line = 0;
};

struct Script {
    std::vector<ScriptStep> steps;
    std::string error;  // the first line that could not be read, empty when all was read
};

[[nodiscard]] Script parseScript(const std::string& source);
[[nodiscard]] std::optional<Script> loadScript(const std::string& path, std::string& error);

// What the runner needs of the app: its own state lines for the tree file, the scale from
// canvas units to pixels, and for the stats file the milliseconds from the program's start until
// the front page was complete (nullopt while it is not).
struct ScriptHooks {
    std::function<std::vector<std::string>()> state;
    std::function<double()> unitsToPixels;
    std::function<std::optional<double>()> frontPageMs;
};

// Plays a script on the window, one step after another on the event loop; ends the app after the
// last step. done() tells the exit status: 0, or 1 when a step failed.
class ScriptRunner {
  public:
    ScriptRunner(QtDevice& device, Script script, ScriptHooks hooks, std::function<void(int status)> done);
    void start();

  private:
    void next();
    void after(double ms);
    bool run(const ScriptStep& s);
    [[nodiscard]] std::vector<std::string> treeLines() const;
    bool writeTree(const std::string& path);
    void until(const ScriptStep& s, double waitedMs);
    bool writeStats(const std::string& path);
    void writePages(const ScriptStep& s);
    bool pick(const std::string& what);
    void tap(QPointF px);
    void sendMouse(QWidget& child, QEvent::Type type, QPointF px, Qt::MouseButtons buttons);
    void drag(QPointF from, QPointF to, double ms);
    void dragStep();
    bool type(const std::string& text);
    [[nodiscard]] QPointF toPixels(double x, double y) const;
    void fail(const ScriptStep& s, const std::string& why);

    QtDevice& device_;
    Script script_;
    ScriptHooks hooks_;
    std::function<void(int)> done_;
    std::size_t index_ = 0;
    int status_ = 0;
    QTimer timer_;
    std::function<void()> onTimer_;
    std::uint64_t statsFrames_ = 0;  // at the previous stats step
    double statsCpuMs_ = 0;
    std::uint64_t statsPixels_ = 0;
    struct Drag {
        QPointF from, to;
        int steps = 1;
        int done = 0;
        int intervalMs = 0;
        bool inView = false;  // it began in a native view
        QPointer<QWidget> view;
    } drag_;
};

}  // namespace qtport
