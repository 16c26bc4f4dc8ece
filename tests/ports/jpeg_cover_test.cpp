// A picked JPEG decoded by our own loop: the same picture Qt's reader gives at that size (turned
// the same way, scaled from any DCT scale), and the same refusals.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cstdlib>
#include <string>

#include "ports/common/cover_size.h"
#include "ports/common/exif_orientation.h"
#include "ports/common/jpeg_cover.h"
#include "ports/common/qt_codec.h"

namespace {

using Outcome = ports::JpegCover::Outcome;

// Four coloured quarters with a grey ramp across the middle: any turn or mirror shows.
QImage quarters(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(214, 40, 40));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(40, 170, 60));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(14, 77, 122));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(230, 200, 30));
    QLinearGradient ramp(0, 0, w, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(0, h * 2 / 5, w, h / 5, ramp);
    return img;
}

std::string jpeg(const QImage& img, bool progressive = false) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "JPEG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(img);
    return out.toStdString();
}

// An Exif segment with one orientation tag, in either byte order, put right after the start marker.
std::string exifSegment(int orientation, bool bigEndian) {
    std::string tiff =
        bigEndian ? std::string("MM\0\x2A\0\0\0\x08", 8) : std::string("II\x2A\0\x08\0\0\0", 8);
    const auto two = [&](int v) {
        const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xFF);
        tiff += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    const auto four = [&](int v) { bigEndian ? (two(0), two(v)) : (two(v), two(0)); };
    two(1);                        // one entry
    two(0x0112), two(3), four(1);  // orientation, a short, one of it
    two(orientation), two(0);      // its value, padded to four bytes
    four(0);                       // no further directory
    return std::string("Exif\0\0", 6) + tiff;
}

std::string withExif(const std::string& file, int orientation, bool bigEndian = false) {
    const std::string segment = exifSegment(orientation, bigEndian);
    const std::size_t length = segment.size() + 2;
    return file.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + segment + file.substr(2);
}

// What Qt's reader gives for the same cover, upright: the path the app took before.
QImage qtReference(const std::string& bytes, int width, int height) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPEG");
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const auto cover = ports::coverSize({stored.width(), stored.height()}, width, height);
    if (cover.width != stored.width() || cover.height != stored.height())
        reader.setScaledSize(QSize(cover.width, cover.height));
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    double mean = 0;  // per channel, over every pixel
    int largest = 0;
};

Difference compare(const QImage& expected, const stage::Image& got) {
    const QImage q = ports::toQImage(got).convertToFormat(QImage::Format_RGB32);
    Difference d;
    long long total = 0;
    for (int y = 0; y < q.height(); ++y) {
        for (int x = 0; x < q.width(); ++x) {
            const QRgb a = expected.pixel(x, y), b = q.pixel(x, y);
            for (const int c : {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))}) {
                total += c;
                d.largest = std::max(d.largest, c);
            }
        }
    }
    d.mean = static_cast<double>(total) / (3.0 * q.width() * q.height());
    return d;
}

// Our averaging and Qt's smooth scaling agree to a step or two of 255 (a different DCT scale
// included); a turned or mirrored picture is off by a hundred on average.
void expectSamePicture(const std::string& bytes, int width, int height, const std::string& name) {
    const QImage expected = qtReference(bytes, width, height);
    ASSERT_FALSE(expected.isNull()) << name;
    const auto own = ports::decodeJpegToCover(bytes, width, height);
    ASSERT_EQ(own.outcome, Outcome::decoded) << name;
    ASSERT_EQ(own.image.width, expected.width()) << name;
    ASSERT_EQ(own.image.height, expected.height()) << name;
    const Difference d = compare(expected, own.image);
    EXPECT_LT(d.mean, 0.5) << name;
    EXPECT_LE(d.largest, 8) << name;
}

TEST(JpegCover, TurnsThePhotoAsItsExifOrientationSays) {
    const std::string file = jpeg(quarters(1600, 1200));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const bool bigEndian : {false, true}) {
            expectSamePicture(withExif(file, orientation, bigEndian), 480, 480,
                              "orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II"));
        }
    }
}

// Around each size where the DCT scale changes for a 480-pixel frame, and a scale Qt's reader
// does not use (3/8 for 2000 x 1500).
TEST(JpegCover, MatchesQtsReaderAtTheEdgesOfEachScale) {
    const struct {
        int width, height;
    } sizes[] = {{640, 480},   {641, 481},   {1280, 960},  {1282, 961}, {3840, 2880},
                 {3839, 2879}, {3848, 2888}, {2000, 1500}, {300, 200},  {1080, 1920}};
    for (const auto& s : sizes) {
        expectSamePicture(jpeg(quarters(s.width, s.height)), 480, 480,
                          std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    expectSamePicture(jpeg(quarters(1600, 1200).convertToFormat(QImage::Format_Grayscale8)), 480, 480,
                      "grey");
}

// A progressive file needs all its coefficients at once in libjpeg: it goes to Qt's reader, as
// before, and is still decoded.
TEST(JpegCover, AProgressiveFileIsLeftToQtsReader) {
    const std::string file = jpeg(quarters(1600, 1200), true);
    EXPECT_EQ(ports::decodeJpegToCover(file, 480, 480).outcome, Outcome::notHere);
    const auto image = ports::QtImageCodec{}.decodeToCover(file, 480, 480);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 480);
}

// Damaged files end in a refusal, never in a crash or a picture of noise from a broken header.
TEST(JpegCover, ADamagedFileIsRefused) {
    const std::string file = jpeg(quarters(800, 600));
    const std::size_t sof = file.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    std::string noWidth = file;
    noWidth[sof + 7] = noWidth[sof + 8] = '\0';
    std::string huge = file;
    huge[sof + 5] = huge[sof + 7] = '\xFF';
    const struct {
        std::string bytes;
        const char* name;
    } cases[] = {
        {file.substr(0, sof), "cut before the frame header"},
        {noWidth, "no width"},
        {huge, "65 000 pixels a side"},
        {std::string("\xFF\xD8\xFF\xD9", 4), "no frame at all"},
        {file.substr(0, 2) + std::string(500, '\x55'), "noise after the start marker"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ports::decodeJpegToCover(c.bytes, 480, 480).outcome, Outcome::refused) << c.name;
        EXPECT_FALSE(ports::QtImageCodec{}.decodeToCover(c.bytes, 480, 480)) << c.name;
    }
}

TEST(ExifOrientation, ReadsTheTagOrFallsBackToUpright) {
    std::string pastTheEnd = exifSegment(6, false);
    pastTheEnd[10] = '\x40';  // the first directory far past the block
    std::string backwards = exifSegment(6, false);
    backwards[10] = '\x02';  // a directory before the header's end
    const struct {
        std::string app1;
        int orientation;
    } cases[] = {
        {exifSegment(6, false), 6},
        {exifSegment(8, true), 8},
        {exifSegment(0, false), 1},
        {exifSegment(9, true), 1},
        {exifSegment(3, false).substr(0, 20), 1},
        {pastTheEnd, 1},
        {backwards, 1},
        {"http://ns.adobe.com/xap/1.0/", 1},
        {"", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ports::exifOrientation(c.app1), c.orientation) << c.app1.size();
}

}  // namespace
