#pragma once

#include <QNetworkDiskCache>

namespace qtport {

// The device's HTTP cache, as a phone keeps one: on disk, bounded, kept by the replies' own cache
// headers. It keeps pictures only; every other reply goes to the network each time. A kept
// picture shorter than its reply said, or cut off inside, is dropped when it is asked for, so
// that it is fetched again instead of showing half grey on every start.
class PictureDiskCache final : public QNetworkDiskCache {
  public:
    static constexpr qint64 kMaxBytes = 50LL * 1024 * 1024;
    explicit PictureDiskCache(const QString& folder, QObject* parent = nullptr);
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    QNetworkCacheMetaData metaData(const QUrl& url) override;
};

}  // namespace qtport
