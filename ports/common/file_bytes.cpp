#include "ports/common/file_bytes.h"

#include <QFile>

namespace ports {

std::optional<std::string> readFileBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(f.size()), '\0');
    qint64 got = 0;
    while (got < f.size()) {
        const qint64 n = f.read(bytes.data() + got, f.size() - got);
        if (n <= 0) return std::nullopt;
        got += n;
    }
    // A file that grew while it was read is read as it was when opened.
    return bytes;
}

}  // namespace ports
