#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "platform/http.h"

namespace qtport {

// Runs a piece of work as one event of the app: the port brings the clock up to date first and
// redraws afterwards.
using EventGate = std::function<void(const std::function<void()>&)>;

// HTTP over QNetworkAccessManager. A reply of status 400 or above, a failed connection and a
// transfer that stalls longer than the timeout all reach the app as I/O errors. With a cache
// folder, pictures are kept there and asked for again as their cache headers say; a picture
// that cannot be had from the network (no connection, no reply) comes from there, however old.
class QtHttp final : public platform::Http {
  public:
    QtHttp(EventGate gate, int timeoutMs, const std::string& cacheFolder = {});
    ~QtHttp() override;
    QtHttp(const QtHttp&) = delete;
    QtHttp& operator=(const QtHttp&) = delete;

    platform::RequestId get(const std::string& url, platform::HttpCallback done) override;
    platform::RequestId postForm(const std::string& url, const platform::FormFields& fields,
                                 platform::HttpCallback done) override;
    platform::RequestId postBytes(const std::string& url, const platform::Bytes& body,
                                  const std::string& contentType, platform::HttpCallback done) override;
    void cancel(platform::RequestId id) override;

    [[nodiscard]] std::size_t pendingCount() const { return pending_.size(); }
    // Requests sent since the start.
    [[nodiscard]] std::uint64_t sentCount() const { return nextId_ - 1; }
    // Bytes of reply bodies that came over the network, not from the cache, since the start.
    [[nodiscard]] std::uint64_t networkBodyBytes() const { return networkBodyBytes_; }

  private:
    QNetworkRequest request(const std::string& url) const;
    platform::RequestId track(QNetworkReply* reply, platform::HttpCallback done);
    void finished(platform::RequestId id);
    bool fromCacheInstead(platform::RequestId id, const QNetworkReply& failed, platform::HttpCallback& done);

    struct Pending {
        QPointer<QNetworkReply> reply;
        platform::HttpCallback done;
        bool cacheOnly = false;  // asked of the cache after the network failed
    };
    EventGate gate_;
    int timeoutMs_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::map<platform::RequestId, Pending> pending_;
    platform::RequestId nextId_ = 1;
    std::uint64_t networkBodyBytes_ = 0;
};

}  // namespace qtport
