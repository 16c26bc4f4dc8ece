#include "jpeg_check.h"

#include <chrono>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace zdv::server {
namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    int warnings;
};

// Called by libjpeg as it works through the picture: past the budget the decode is given up.
struct Budget {
    jpeg_progress_mgr manager;  // first, as above
    std::chrono::steady_clock::time_point deadline;
    bool spent;
};

void onProgress(j_common_ptr info) {
    auto* budget = reinterpret_cast<Budget*>(info->progress);
    if (std::chrono::steady_clock::now() < budget->deadline) return;
    budget->spent = true;
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// A warning means damaged data (a cut-off file, a bad marker): counted, never printed.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) ++reinterpret_cast<ErrorTrap*>(info->err)->warnings;
}

enum class Verdict { ok, notJpeg, tooLarge, damaged, tooSlow };

// Only plain data lives in this frame, as the error path leaves it by longjmp; the row buffer
// comes from libjpeg's own pool, which jpeg_destroy_decompress frees.
Verdict decode(const unsigned char* data, unsigned long size, std::chrono::milliseconds budgetTime) {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    Budget budget{};
    budget.manager.progress_monitor = onProgress;
    budget.deadline = std::chrono::steady_clock::now() + budgetTime;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return budget.spent ? Verdict::tooSlow : Verdict::notJpeg;
    }
    jpeg_create_decompress(&info);
    info.progress = &budget.manager;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxPictureSide ||
        info.image_height > maxPictureSide) {
        jpeg_destroy_decompress(&info);
        return Verdict::tooLarge;
    }
    jpeg_start_decompress(&info);
    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                  info.output_width * static_cast<unsigned>(info.output_components), 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    const int warnings = trap.warnings;
    jpeg_destroy_decompress(&info);
    return warnings == 0 ? Verdict::ok : Verdict::damaged;
}

}  // namespace

std::size_t countScans(std::string_view bytes, std::size_t stopAfter) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t scans = 0;
    std::size_t i = 2;  // after the start-of-image marker
    while (i + 1 < bytes.size() && scans <= stopAfter) {
        if (at(i) != 0xFF) {
            ++i;  // entropy-coded data of a scan
            continue;
        }
        const unsigned char marker = at(i + 1);
        // Fill bytes, a stuffed 0xFF in the data, restart markers and markers without a length.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9) break;  // end of image
        if (i + 3 >= bytes.size()) break;
        const std::size_t length = (std::size_t{at(i + 2)} << 8) | at(i + 3);
        if (length < 2) break;
        if (marker == 0xDA) ++scans;
        i += 2 + length;
    }
    return scans;
}

std::optional<std::string> jpegProblem(std::string_view bytes, const JpegLimits& limits) {
    if (bytes.size() < 4) return "verwacht een JPEG-bestand";
    if (countScans(bytes, limits.maxScans) > limits.maxScans)
        return "JPEG-bestand met meer dan " + std::to_string(limits.maxScans) + " scans";
    switch (decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), limits.decodeBudget)) {
        case Verdict::ok:
            return std::nullopt;
        case Verdict::tooLarge:
            return "afbeelding is groter dan 4096 pixels per zijde";
        case Verdict::damaged:
            return "beschadigd JPEG-bestand";
        case Verdict::tooSlow:
            return "JPEG-bestand kost te veel tijd om te lezen";
        case Verdict::notJpeg:
            break;
    }
    return "verwacht een JPEG-bestand";
}

}  // namespace zdv::server
