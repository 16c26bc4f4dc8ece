#include "ports/qt/picture_disk_cache.h"

#include <QIODevice>
#include <memory>

#include "ports/common/image_whole.h"

namespace qtport {

PictureDiskCache::PictureDiskCache(const QString& folder, QObject* parent) : QNetworkDiskCache(parent) {
    setCacheDirectory(folder);
    setMaximumCacheSize(kMaxBytes);
}

QIODevice* PictureDiskCache::prepare(const QNetworkCacheMetaData& metaData) {
    // The first Content-Type found decides; trimming and lowercasing let " Image/PNG" pass.
    for (const auto& [name, value] : metaData.rawHeaders()) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            return value.trimmed().toLower().startsWith("image/") ? QNetworkDiskCache::prepare(metaData)
                                                                  : nullptr;
    }
    // Without that header nothing is stored: a null device declines the reply.
    return nullptr;
}

namespace {

// The bytes are all the reply had (its Content-Length, where it is of the bytes as kept) and a
// whole picture.
bool whole(const QNetworkCacheMetaData& meta, const QByteArray& bytes) {
    bool encoded = false;
    qint64 declared = -1;
    for (const auto& [name, value] : meta.rawHeaders()) {
        if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) encoded = true;
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            declared = value.trimmed().toLongLong(&ok);
            if (!ok) declared = -1;
        }
    }
    if (!encoded && declared >= 0 && declared != bytes.size()) return false;
    return ports::looksWhole(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

// Asked before anything is taken from the cache: an entry found damaged is no entry.
QNetworkCacheMetaData PictureDiskCache::metaData(const QUrl& url) {
    const QNetworkCacheMetaData meta = QNetworkDiskCache::metaData(url);
    if (!meta.isValid()) return meta;
    const std::unique_ptr<QIODevice> kept(QNetworkDiskCache::data(url));
    if (kept && whole(meta, kept->readAll())) return meta;
    remove(url);
    return {};
}

}  // namespace qtport
