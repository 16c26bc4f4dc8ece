#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ports/qt/qt_device.h"

class QWebEngineView;

namespace qttest {

// A 320 x 480 device with its store in dir.
[[nodiscard]] std::unique_ptr<qtport::QtDevice> makeDevice(const QTemporaryDir& dir,
                                                           int httpTimeoutMs = 20000);

// Processes events until pred() holds or ms have passed; returns pred().
bool waitFor(const std::function<bool()>& pred, int ms);

// The result of a script run in the test's own world (pages built from a string run none of their
// own), as text; empty when it gives none within 5 s.
std::string js(QWebEngineView& v, const QString& script);

// A key pressed and let go where the keyboard focus is; false when nothing has it.
bool pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Plays script lines on the device's window and waits for their end.
void playScript(qtport::QtDevice& device, const std::string& source);

struct SeenRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    std::string ifNoneMatch;  // the validator of a conditional request
    std::string acceptEncoding;
};

// The text of /gezipt, and its gzip bytes.
[[nodiscard]] QByteArray gzipText();
[[nodiscard]] QByteArray gzipBytes();

// A loopback HTTP server on the test's own event loop: /ok answers 200 "hallo", /fout 500,
// /hang never answers, anything else 404. /gezipt answers gzipText(), as gzipBytes() when the
// request allows gzip; /gezipt-brokken does so in chunks. Two pictures carry the tag "v1" and
// answer 304 to it: /vers.png may be kept an hour, /herzien.png must be asked again each time.
// /met-script is an HTML page whose script sets its title to "script liep". It keeps what it was sent.

class LoopbackServer {
  public:
    LoopbackServer();
    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] const std::vector<SeenRequest>& seen() const { return seen_; }

  private:
    void readFrom(QTcpSocket* s);
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<SeenRequest> seen_;
};

// The demo server (the executable at `program`) on a free loopback port, stopped when it goes.
class DemoServer {
  public:
    DemoServer(const QString& program, const QString& dataDir, const QStringList& extra = {});
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;
    // The server's base address ending in '/', empty when it did not start.
    [[nodiscard]] const QString& base() const { return base_; }
    // Stops it: its port refuses connections until it starts again, on the same port with the
    // same data (false when it did not come up there).
    void stop();
    bool startAgain();

  private:
    bool start(const QString& port);
    QString program_;
    QString dataDir_;
    QStringList extra_;
    QProcess process_;
    QString output_;
    QString base_;
};

}  // namespace qttest
