#include "ports/common/qt_codec.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ports/common/cover_size.h"
#include "ports/common/image_whole.h"
#include "ports/common/jpeg_cover.h"
#include "ports/common/renderer.h"

namespace ports {

stage::Image fromQImage(const QImage& q) {
    const QImage c = q.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto px = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(c.width()) * c.height());
    for (int y = 0; y < c.height(); ++y) {
        // Copying row by row packs the pixels tightly whatever row stride the QImage uses.
        std::memcpy(px->data() + static_cast<std::size_t>(y) * c.width(), c.constScanLine(y),
                    static_cast<std::size_t>(c.width()) * 4);
    }
    return {c.width(), c.height(), std::move(px)};
}

QImage toQImage(const stage::Image& img) {
    if (!img.valid()) return {};
    QImage q(reinterpret_cast<const uchar*>(img.pixels->data()), img.width, img.height, img.width * 4,
             QImage::Format_ARGB32_Premultiplied);
    // The QImage above only borrows the pixels of img; the deep copy lets the result outlive them.
    return q.copy();
}

namespace {

// The size the file declares is read before any pixel memory is taken: a small file can claim a
// picture far larger than the app could ever show.
bool showable(QSize size) {
    return size.isValid() && ports::showable(PixelSize{size.width(), size.height()});
}

bool declaresShowableSize(QImageReader& reader) {
    return showable(reader.size());
}

// What a JPEG decode to at least scaled takes in memory: the decoder scales by 1/2, 1/4 or 1/8 in
// its DCT, at most as far as scaled allows, and smooths the rest from there. Any other format is
// decoded whole first.
QSize decodedFor(const QImageReader& reader, QSize stored, QSize scaled) {
    if (reader.format() != "jpeg" || !scaled.isValid() || scaled.isEmpty()) return stored;
    const int fits = std::min(stored.width() / scaled.width(), stored.height() / scaled.height());
    const int by = fits >= 8 ? 8 : fits >= 4 ? 4 : fits >= 2 ? 2 : 1;
    return {(stored.width() + by - 1) / by, (stored.height() + by - 1) / by};
}

}  // namespace

std::optional<stage::Image> QtImageCodec::decode(const std::string& bytes) const {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    for (const char* format : {"JPEG", "PNG"}) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        if (!reader.canRead()) continue;
        if (!declaresShowableSize(reader) || !looksWhole(bytes)) return std::nullopt;
        QImage q;
        if (!reader.read(&q) || q.isNull()) continue;
        return fromQImage(q);
    }
    return std::nullopt;
}

// A JPEG is decoded by our own loop, scaled in its DCT and averaged a few rows at a time, so that
// neither the whole photo nor a larger copy of it is ever in memory. What that loop leaves
// (progressive and CMYK files) and PNG go to Qt's reader, which scales a JPEG in its DCT too.
std::optional<stage::Image> QtImageCodec::decodeToCover(const std::string& bytes, int width,
                                                        int height) const {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    if ((reader.format() != "jpeg" && reader.format() != "png") || !looksWhole(bytes)) return std::nullopt;
    if (reader.format() == "jpeg") {
        auto own = decodeJpegToCover(bytes, width, height);
        if (own.outcome == JpegCover::Outcome::decoded) return std::move(own.image);
        if (own.outcome == JpegCover::Outcome::refused) return std::nullopt;
    }
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) return std::nullopt;
    const PixelSize cover = coverSize({stored.width(), stored.height()}, width, height);
    QSize scaled;
    if (cover.width != stored.width() || cover.height != stored.height()) {
        scaled = QSize(cover.width, cover.height);
        reader.setScaledSize(scaled);
    }
    // The cap is on the memory the decode takes, not on the photo: a phone's 200 MP photo is
    // decoded at an eighth of its sides.
    if (!showable(decodedFor(reader, stored, scaled))) return std::nullopt;
    QImage q;
    if (!reader.read(&q) || q.isNull()) return std::nullopt;
    return fromQImage(q);
}

std::string QtImageCodec::encodeJpeg(const stage::Image& image, int quality) const {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so it is dropped first. An invalid image becomes a null QImage,
    // which isn't saved, and the result is an empty string.
    toQImage(image).convertToFormat(QImage::Format_RGB32).save(&buf, "JPEG", quality);
    return out.toStdString();
}

stage::Image QtImageCodec::draw(const stage::Node& node, int widthPx, int heightPx) const {
    // At least one pixel each way, because a painter can't work on an empty image.
    QImage img(std::max(1, widthPx), std::max(1, heightPx), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        Renderer r;
        // The area from the node's origin to its right and bottom edges is stretched to the
        // picture: a right edge at 320 with widthPx 640 gives a scale of 2. The floor of 1 avoids
        // dividing by zero for an empty node.
        r.drawOwnSpace(p, node, static_cast<double>(widthPx) / std::max(1.0, node.localBounds().right()),
                       static_cast<double>(heightPx) / std::max(1.0, node.localBounds().bottom()));
    }
    return fromQImage(img);
}

std::string sha1Hex(const std::string& bytes) {
    // Gives 40 lowercase hex digits, also for empty input.
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

}  // namespace ports
