// Peak memory of picking a photo for a tip: a 4000 x 3000 and an 8000 x 6000 camera photo
// against a 400 x 300 one, each in a process of its own, from reading the file through the wizard
// up to both uploads; what each adds over the small one, also as a multiple of its file's size.
//
//   zdv_photo_memory            prints the peaks; the last line reads "photo_peak_mb N
//                               reference_peak_mb N extra_mb N extra_over_file N huge_extra_over_file N"
//   zdv_photo_memory --one FILE the peak of one pick, as "peak_mb N"
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ports/common/file_bytes.h"
#include "tests/modules/tip_rig.h"

namespace {

// The process's peak resident size so far, in MB.
double peakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// A camera-like JPEG: a gradient with some texture, so that it does not compress to nothing.
void makePhoto(int w, int h, const std::string& file) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(214, 40, 40));
    g.setColorAt(1, QColor(14, 77, 122));
    p.fillRect(img.rect(), g);
    for (int x = 0; x < w; x += 37) p.drawLine(x, 0, w - x, h);
    p.end();
    img.save(QString::fromStdString(file), "JPEG", 90);
}

int pickOne(const std::string& file) {
    tip_testing::TipRig t;
    t.toPhotoStep();
    // Read as the desktop's picker reads the file the reader chose.
    auto bytes = ports::readFileBytes(file);
    if (!bytes) {
        std::fprintf(stderr, "%s could not be read\n", file.c_str());
        return 1;
    }
    t.pick(std::move(bytes));
    if (!t.wizard().illuB()) {
        std::fprintf(stderr, "the photo was not taken\n");
        return 1;
    }
    t.tap("illu.draai_btn");
    t.sendFromPhotoStep();
    t.rig.device->advance(500);
    if (t.sent("saveImage.php?r=57g").empty()) {
        std::fprintf(stderr, "the photo was not sent\n");
        return 1;
    }
    std::printf("peak_mb %.1f\n", peakMb());
    return 0;
}

double peakOf(const std::string& self, const std::string& file) {
    const std::string cmd = "'" + self + "' --one '" + file + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double mb = -1;
    if (std::fscanf(p, "peak_mb %lf", &mb) != 1) mb = -1;
    pclose(p);
    return mb;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (argc == 3 && std::string(argv[1]) == "--one") return pickOne(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--make") {
        makePhoto(std::stoi(argv[2]), std::stoi(argv[3]), argv[4]);
        return 0;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("zdv-photo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Photo {
        int w, h;
        std::string file;
        double peak = -1;
    };
    std::vector<Photo> photos{{400, 300, (dir / "small.jpg").string()},
                              {4000, 3000, (dir / "large.jpg").string()},
                              {8000, 6000, (dir / "huge.jpg").string()}};
    // Made in processes of their own: drawing the large one would count towards this one's peak.
    for (auto& p : photos) {
        const std::string cmd =
            "'" + self + "' --make " + std::to_string(p.w) + " " + std::to_string(p.h) + " '" + p.file + "'";
        if (std::system(cmd.c_str()) != 0) return 1;
        p.peak = peakOf(self, p.file);
    }
    std::vector<double> mb;
    for (const auto& p : photos)
        mb.push_back(static_cast<double>(std::filesystem::file_size(p.file)) / (1 << 20));
    std::filesystem::remove_all(dir);
    for (const auto& p : photos) {
        if (p.peak < 0) return 1;
    }
    const double ref = photos[0].peak;
    for (std::size_t i = 1; i < photos.size(); ++i) {
        std::printf(
            "picking a %dx%d photo (%.1f MB file): peak %.1f MB, %.1f MB over a %dx%d one: %.2fx the file\n",
            photos[i].w, photos[i].h, mb[i], photos[i].peak, photos[i].peak - ref, photos[0].w, photos[0].h,
            (photos[i].peak - ref) / mb[i]);
    }
    const double big = photos[1].peak;
    std::printf(
        "photo_peak_mb %.1f reference_peak_mb %.1f extra_mb %.1f extra_over_file %.2f huge_extra_over_file "
        "%.2f\n",
        big, ref, big - ref, (big - ref) / mb[1], (photos[2].peak - ref) / mb[2]);
    return 0;
}
