/*
 * Sends the app's GET and POST requests through one Qt network manager and hands each result to
 * its callback through the event gate. Every request is entered in a pending table under a new id,
 * and the reply's finished signal carries only that id, so a cancelled request is simply not
 * found. A finished reply is turned into status, body, content type and error text. A failed GET
 * that got no HTTP status may run once more from the picture cache under the same id before the
 * caller hears of it.
 */
#include "ports/qt/qt_http.h"

#include <QUrl>

#include "platform/form_codec.h"
#include "ports/qt/picture_disk_cache.h"

namespace qtport {

namespace {

// The length is passed explicitly, so zero bytes inside a picture do not cut the body short.
QByteArray toBytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The size of a reply's body as it came over the network. Qt asks for gzip by itself and hands on
// the inflated body; it drops the Content-Length of a compressed reply but keeps it in
// OriginalContentLengthAttribute. A compressed reply without a length (chunked) counts as inflated.
qsizetype wireBodySize(const QNetworkReply& reply, const QByteArray& body) {
    // Stays false when the attribute is absent, and the body's own size then counts. A 1000-byte
    // body sent as 300 compressed bytes with a length counts as 300, without one as 1000.
    bool known = false;
    const auto sent = reply.attribute(QNetworkRequest::OriginalContentLengthAttribute).toLongLong(&known);
    return known && sent >= 0 ? static_cast<qsizetype>(sent) : body.size();
}

}  // namespace

QtHttp::QtHttp(EventGate gate, int timeoutMs, const std::string& cacheFolder)
    : gate_(std::move(gate)), timeoutMs_(timeoutMs), manager_(std::make_unique<QNetworkAccessManager>()) {
    // The manager owns the cache.
    if (!cacheFolder.empty())
        manager_->setCache(new PictureDiskCache(QString::fromStdString(cacheFolder), manager_.get()));
}

QtHttp::~QtHttp() {
    // Outstanding requests end silently with the port.
    for (auto& [id, p] : pending_) {
        // Abort emits finished at once. Left connected, that would erase from the table during
        // this loop and call back into the app.
        if (!p.reply) continue;
        QObject::disconnect(p.reply, nullptr, nullptr, nullptr);
        p.reply->abort();
    }
}

QNetworkRequest QtHttp::request(const std::string& url) const {
    QNetworkRequest r(QUrl(QString::fromStdString(url)));
    // Limits the time without any bytes moving, not the whole transfer, so a slow but steady
    // download may take longer.
    r.setTransferTimeout(timeoutMs_);
    return r;
}

platform::RequestId QtHttp::get(const std::string& url, platform::HttpCallback done) {
    return track(manager_->get(request(url)), std::move(done));
}

platform::RequestId QtHttp::postForm(const std::string& url, const platform::FormFields& fields,
                                     platform::HttpCallback done) {
    auto r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return track(manager_->post(r, toBytes(platform::encodeForm(fields))), std::move(done));
}

platform::RequestId QtHttp::postBytes(const std::string& url, const platform::Bytes& body,
                                      const std::string& contentType, platform::HttpCallback done) {
    auto r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(contentType));
    return track(manager_->post(r, toBytes(body)), std::move(done));
}

platform::RequestId QtHttp::track(QNetworkReply* reply, platform::HttpCallback done) {
    const auto id = nextId_++;
    pending_[id] = Pending{reply, std::move(done)};
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, id] { finished(id); });
    return id;
}

void QtHttp::cancel(platform::RequestId id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // Taken before the erase, which destroys the entry holding it.
    QPointer<QNetworkReply> reply = it->second.reply;
    pending_.erase(it);
    if (!reply) return;
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    reply->deleteLater();
}

void QtHttp::finished(platform::RequestId id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    Pending p = std::move(it->second);
    // Erased before the callback runs, so the callback may start or cancel requests without
    // meeting this one.
    pending_.erase(it);
    if (!p.reply) return;
    QNetworkReply& reply = *p.reply;
    platform::HttpResponse r;
    r.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply.readAll();
    r.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
    if (!reply.attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool())
        networkBodyBytes_ += static_cast<std::uint64_t>(wireBodySize(reply, body));
    r.contentType = reply.rawHeader("Content-Type").toStdString();
    // cancel() disconnects before it aborts, so a cancelled operation seen here comes from the
    // transfer timeout.
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        r.error = "timed out";
    } else if (reply.error() != QNetworkReply::NoError) {
        r.error = reply.errorString().toStdString();
    } else if (r.status >= 400) {
        r.error = "HTTP status " + std::to_string(r.status);
    }
    r.ok = r.error.empty();
    reply.deleteLater();
    // Status 0 means no HTTP answer arrived; a 404 goes straight to the caller. The reply is still
    // readable here because deleteLater waits for the event loop.
    if (!r.ok && r.status == 0 && !p.cacheOnly && fromCacheInstead(id, reply, p.done)) return;
    gate_([&] { p.done(r); });
}

// Without a connection a kept picture is better than none: the same request again, answered by
// the cache alone, under the same id.
bool QtHttp::fromCacheInstead(platform::RequestId id, const QNetworkReply& failed,
                              platform::HttpCallback& done) {
    auto* cache = manager_->cache();
    if (!cache || failed.operation() != QNetworkAccessManager::GetOperation) return false;
    const QUrl url = failed.request().url();
    // This lookup also reads the kept picture and drops a damaged one, so only a whole picture is
    // asked for again.
    if (!cache->metaData(url).isValid()) return false;
    QNetworkRequest again = failed.request();
    again.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
    QNetworkReply* reply = manager_->get(again);
    // The callback is moved only once nothing can return false, since finished() still needs it
    // then. The true marks the retry as cache-only, so a second failure is reported instead of
    // looping.
    pending_[id] = Pending{reply, std::move(done), true};
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, id] { finished(id); });
    return true;
}

}  // namespace qtport
