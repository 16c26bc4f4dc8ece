#include "jpeg_check.h"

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

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// A warning means damaged data (a cut-off file, a bad marker): counted, never printed.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) ++reinterpret_cast<ErrorTrap*>(info->err)->warnings;
}

enum class Verdict { ok, notJpeg, tooLarge, damaged };

// Only plain data lives in this frame, as the error path leaves it by longjmp; the row buffer
// comes from libjpeg's own pool, which jpeg_destroy_decompress frees.
Verdict decode(const unsigned char* data, unsigned long size) {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return Verdict::notJpeg;
    }
    jpeg_create_decompress(&info);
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

std::optional<std::string> jpegProblem(std::string_view bytes) {
    if (bytes.size() < 4) return "verwacht een JPEG-bestand";
    switch (decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        case Verdict::ok:
            return std::nullopt;
        case Verdict::tooLarge:
            return "afbeelding is groter dan 4096 pixels per zijde";
        case Verdict::damaged:
            return "beschadigd JPEG-bestand";
        case Verdict::notJpeg:
            break;
    }
    return "verwacht een JPEG-bestand";
}

}  // namespace zdv::server
