#pragma once

#include <QNetworkDiskCache>

namespace qtport {

// The device's HTTP cache, as a phone keeps one: on disk, bounded, kept by the replies' own cache
// headers. It keeps pictures only; every other reply goes to the network each time.
class PictureDiskCache final : public QNetworkDiskCache {
  public:
    static constexpr qint64 kMaxBytes = 50LL * 1024 * 1024;
    explicit PictureDiskCache(const QString& folder, QObject* parent = nullptr);
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
};

}  // namespace qtport
