/*
 * Decides by a reply's Content-Type header whether its body may go to disk.
 */
#include "ports/qt/picture_disk_cache.h"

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

}  // namespace qtport
