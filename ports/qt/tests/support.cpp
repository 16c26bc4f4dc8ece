/*
 * Gives the Qt tests their tools: a device to test on, keys and scripts to drive it, and two kinds
 * of server to talk to. All of it runs on the test's own thread, so waitFor() is the heart of it:
 * scripts, page results and the loopback server's answers advance only while it pumps the event
 * loop. LoopbackServer gathers a request piece by piece in a buffer per socket, records it, then
 * picks the answer by path. DemoServer runs a real executable instead and learns its address from
 * what that prints.
 */
#include "ports/qt/tests/support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "ports/qt/script.h"

namespace qttest {

// The target is looked up once, so the release goes to the widget that got the press even when the
// press moves the focus. sendEvent() delivers before it returns, which is why the events can live
// on the stack.
bool pressKey(int key, Qt::KeyboardModifiers mods) {
    QWidget* to = QApplication::focusWidget();
    if (!to) return false;
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &down);
    QApplication::sendEvent(to, &up);
    return true;
}

std::unique_ptr<qtport::QtDevice> makeDevice(const QTemporaryDir& dir, int httpTimeoutMs) {
    qtport::QtOptions o;
    o.widthPx = 320;
    o.heightPx = 480;
    o.httpTimeoutMs = httpTimeoutMs;
    o.dataDir = dir.path().toStdString();
    return std::make_unique<qtport::QtDevice>(o);
}

// pred() is tried before any event is processed, so a condition that already holds costs no wait.
// The last call after the loop catches one that came true in the final round.
bool waitFor(const std::function<bool()>& pred, int ms) {
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

std::string js(QWebEngineView& v, const QString& script) {
    std::string out;
    bool done = false;
    // The answer arrives by callback through the event loop, so the wait below must pump events
    // rather than block. A result with no text form, such as undefined, also comes out as an empty
    // string.
    v.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& r) {
        out = r.toString().toStdString();
        done = true;
    });
    waitFor([&] { return done; }, 5000);
    return out;
}

// Only the end of the script is checked, not its status: a failed step goes unnoticed here, and a
// test that cares must run its own ScriptRunner. The ASSERTs leave just this function, so the
// calling test runs on after a failure.
void playScript(qtport::QtDevice& device, const std::string& source) {
    auto script = qtport::parseScript(source);
    ASSERT_TRUE(script.error.empty()) << script.error;
    bool done = false;
    qtport::ScriptRunner runner(device, std::move(script), {}, [&](int) { done = true; });
    runner.start();
    ASSERT_TRUE(waitFor([&] { return done; }, 10000));
}

QByteArray gzipText() {
    return QByteArray("hallo ").repeated(400);
}

QByteArray gzipBytes() {
    // gzipText() as a gzip member (made once with Python's gzip module).
    static constexpr char bytes[] =
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcc\xc9\xc9\x57\xc8\x18\x25\x47\xc9\x51\x72"
        "\x94\x1c\x25\x47\xc9\x51\x72\x94\x1c\x25\xa9\x44\x02\x00\x1b\xbd\x4f\x06\x60\x09\x00\x00";
    // The length is given because the data holds zero bytes, at which a plain C string would end;
    // the 1 taken off is the literal's own terminator.
    return QByteArray(bytes, sizeof bytes - 1);
}

LoopbackServer::LoopbackServer() {
    // Without a port number the system picks a free one, which url() reads back.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            s->setParent(&server_);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { readFrom(s); });
        }
    });
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
}

// Runs for each piece that arrives. Until the head and the whole body are there it returns and
// leaves the bytes in the buffer, and the next call parses the head again from its start.
void LoopbackServer::readFrom(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const auto headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QByteArray head = buf.left(headEnd);
    // Stays 0 for a request without Content-Length, which is then complete at the blank line.
    qsizetype length = 0;
    SeenRequest r;
    for (const QByteArray& line : head.split('\n')) {
        const auto colon = line.indexOf(':');
        if (colon < 0) continue;
        // Header names are case-insensitive, hence the lower case. Trimming the value also drops
        // the '\r' that splitting at '\n' leaves behind.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") length = value.toLongLong();
        if (name == "content-type") r.contentType = value.toStdString();
        if (name == "if-none-match") r.ifNoneMatch = value.toStdString();
        if (name == "accept-encoding") r.acceptEncoding = value.toStdString();
    }
    if (buf.size() < headEnd + 4 + length) return;
    const auto requestLine = head.left(head.indexOf('\r')).split(' ');
    r.method = requestLine.value(0).toStdString();
    r.path = requestLine.value(1).toStdString();
    r.body = buf.mid(headEnd + 4, length).toStdString();
    // buf refers into this map entry, so the body has to be copied out before this line and buf
    // not touched after it.
    buffers_.erase(s);
    // Recorded before the path is looked at, so a test sees the request to /hang too.
    seen_.push_back(r);
    if (r.path == "/hang") return;
    if (r.path == "/gezipt" || r.path == "/gezipt-brokken") {
        const bool packed = QByteArray::fromStdString(r.acceptEncoding).contains("gzip");
        const QByteArray body = packed ? gzipBytes() : gzipText();
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (packed) head += "Content-Encoding: gzip\r\n";
        if (r.path == "/gezipt") {
            s->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        } else {
            QByteArray chunks;
            for (qsizetype at = 0; at < body.size(); at += 16) {
                const QByteArray part = body.mid(at, 16);
                // The chunk size is written in hexadecimal: a full piece of 16 bytes is announced
                // as "10". The plain text of 2400 bytes makes 150 such pieces.
                chunks += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            }
            s->write(head + "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n");
        }
        // The socket closes only after the bytes still waiting have been written.
        s->disconnectFromHost();
        return;
    }
    if (r.path == "/vers.png" || r.path == "/herzien.png") {
        const QByteArray keep = r.path == "/vers.png" ? "public, max-age=3600" : "no-cache";
        const QByteArray validators = "ETag: \"v1\"\r\nCache-Control: " + keep + "\r\n";
        // The quotes belong to the tag, so they are part of the comparison. The 304 carries the
        // validators again but no body.
        if (r.ifNoneMatch == "\"v1\"") {
            s->write("HTTP/1.1 304 Not Modified\r\n" + validators + "Connection: close\r\n\r\n");
        } else {
            const QByteArray picture(700, 'p');
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n" + validators + "Content-Length: " +
                     QByteArray::number(picture.size()) + "\r\nConnection: close\r\n\r\n" + picture);
        }
        s->disconnectFromHost();
        return;
    }
    if (r.path == "/met-script") {
        const QByteArray page =
            "<html><head><title>zonder</title></head><body>"
            "<script>document.title='script liep'</script></body></html>";
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                 QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
        s->disconnectFromHost();
        return;
    }
    const QByteArray status = r.path == "/ok"     ? "200 OK"
                              : r.path == "/fout" ? "500 Internal Server Error"
                                                  : "404 Not Found";
    const QByteArray body = r.path == "/ok" ? "hallo" : "oeps";
    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
}

DemoServer::DemoServer(const QString& program, const QString& dataDir, const QStringList& extra)
    : program_(program), dataDir_(dataDir), extra_(extra) {
    // Port 0 lets the system choose; the result is not kept, as an empty base() tells the same.
    start("0");
}

bool DemoServer::start(const QString& port) {
    output_.clear();
    base_.clear();
    // Joins both output streams, so the address is found whichever one it is printed on.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program_, QStringList{"--port", port, "--data", dataDir_} + extra_);
    // At most 100 waits of 100 ms, so about 10 s for a server that says nothing.
    for (int i = 0; i < 100 && base_.isEmpty(); ++i) {
        process_.waitForReadyRead(100);
        output_ += QString::fromUtf8(process_.readAll());
        const auto at = output_.indexOf("listening on ");
        // The line must be complete before it is used, or an address read in two pieces would be
        // cut short. The 13 below is the length of "listening on ".
        if (at >= 0 && output_.indexOf('\n', at) > at)
            base_ = output_.mid(at + 13).section('\n', 0, 0).trimmed();
    }
    return !base_.isEmpty();
}

// Asks first and kills only after 5 s. base_ is left as it was, because startAgain() takes the
// port from it.
void DemoServer::stop() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(1000);
}

bool DemoServer::startAgain() {
    // A copy, since start() clears base_. An empty address has no port (-1), so nothing is started
    // then. Call stop() first: process_ can run only one program at a time.
    const QString was = base_;
    const int port = QUrl(was).port();
    return port > 0 && start(QString::number(port)) && base_ == was;
}

DemoServer::~DemoServer() {
    stop();
}

}  // namespace qttest
