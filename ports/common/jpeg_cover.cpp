#include "ports/common/jpeg_cover.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <optional>

#include <jpeglib.h>

#include "ports/common/cover_size.h"
#include "ports/common/exif_orientation.h"
#include "ports/common/row_shrink.h"

namespace ports {
namespace {

// libjpeg ends every error through error_exit: here by a jump back to the call that started the
// step, never by exit(). The frames that set the jump hold no object with a destructor, and the
// row buffer comes from libjpeg's own pool, so nothing is skipped on the way out.
struct ErrorTrap {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Damaged data that libjpeg gets past decodes as it comes, as any decoder shows it: nothing printed.
void onMessage(j_common_ptr, int) {}

// libjpeg's state, released however the decode ends (releasing one never created is allowed).
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};

    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

struct Plan {
    JpegCover::Outcome outcome = JpegCover::Outcome::refused;
    PixelSize decoded;  // what the DCT gives
    PixelSize shown;    // what the rows are averaged into
    int orientation = 1;
};

int ceilDiv(long long a, long long b) {
    return static_cast<int>((a + b - 1) / b);
}

int orientationOf(const jpeg_decompress_struct& info) {
    for (auto marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        return exifOrientation({reinterpret_cast<const char*>(marker->data), marker->data_length});
    }
    return 1;
}

// Reads the header and chooses the DCT scale: n/8 with the smallest n that still gives at least
// the shown size on both sides.
Plan plan(Decompressor& d, std::string_view bytes, int width, int height) {
    Plan p;
    if (setjmp(d.trap.jump)) return Plan{};
    d.info.err = jpeg_std_error(&d.trap.manager);
    d.trap.manager.error_exit = onError;
    d.trap.manager.emit_message = onMessage;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return p;
    if (jpeg_has_multiple_scans(&d.info) || d.info.jpeg_color_space == JCS_CMYK ||
        d.info.jpeg_color_space == JCS_YCCK) {
        p.outcome = JpegCover::Outcome::notHere;
        return p;
    }
    const PixelSize stored{static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)};
    if (stored.width <= 0 || stored.height <= 0) return p;
    p.shown = coverSize(stored, width, height);
    int n = 8;
    for (int m = 1; m < 8; ++m) {
        if (ceilDiv(static_cast<long long>(stored.width) * m, 8) >= p.shown.width &&
            ceilDiv(static_cast<long long>(stored.height) * m, 8) >= p.shown.height) {
            n = m;
            break;
        }
    }
    d.info.scale_num = static_cast<unsigned>(n);
    d.info.scale_denom = 8;
    d.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d.info);
    p.decoded = {static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height)};
    // The cap is on what the DCT gives a row at a time, the same measure as a whole decode.
    if (!showable(p.decoded) || d.info.output_components != 3) return p;
    p.orientation = orientationOf(d.info);
    p.outcome = JpegCover::Outcome::decoded;
    return p;
}

bool readRows(Decompressor& d, RowShrink& shrink) {
    if (setjmp(d.trap.jump)) return false;
    jpeg_start_decompress(&d.info);
    JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                                 d.info.output_width * 3, 1);
    while (d.info.output_scanline < d.info.output_height) {
        if (jpeg_read_scanlines(&d.info, row, 1) != 1) return false;
        shrink.add(row[0]);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

JpegCover decodeJpegToCover(std::string_view bytes, int width, int height) {
    Decompressor d;
    const Plan p = plan(d, bytes, width, height);
    if (p.outcome != JpegCover::Outcome::decoded) return {p.outcome, {}};
    RowShrink shrink(p.decoded, p.shown, p.orientation);
    if (!readRows(d, shrink)) return {};
    stage::Image image = shrink.take();
    if (!image.valid()) return {};
    return {JpegCover::Outcome::decoded, std::move(image)};
}

}  // namespace ports
