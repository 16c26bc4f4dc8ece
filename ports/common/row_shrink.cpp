/*
 * Averages a picture down by exact area, one source row at a time. The constructor works out how
 * each source column splits between output columns; add shrinks a row across with that split, then
 * adds it by weight to the output row being filled. When that row is full, emitRow divides the
 * sums and writes the pixels at their turned places. Feed from.height rows in order, then call
 * take once, which gives the buffer away.
 */
#include "ports/common/row_shrink.h"

#include <algorithm>
#include <cstddef>

namespace ports {
namespace {

// Where output row y starts in the turned picture, and the step from one of its pixels to the
// next. Orientations 5 to 8 swap the sides.
struct Walk {
    std::ptrdiff_t start;
    std::ptrdiff_t step;
};

// Here w and h are the shrunk size before turning, and start and step count pixels, not bytes.
// Orientation 6 with w = 3, h = 2 makes a picture 2 wide: row 0 goes to 1, 3, 5, down the right
// column.
Walk walkOf(int orientation, std::ptrdiff_t y, std::ptrdiff_t w, std::ptrdiff_t h) {
    const std::ptrdiff_t across = orientation >= 5 ? h : w;  // the turned picture's width
    switch (orientation) {
        case 2:
            return {y * across + w - 1, -1};
        case 3:
            return {(h - 1 - y) * across + w - 1, -1};
        case 4:
            return {(h - 1 - y) * across, 1};
        case 5:
            return {y, across};
        case 6:
            return {h - 1 - y, across};
        case 7:
            return {(w - 1) * across + h - 1 - y, -across};
        case 8:
            return {(w - 1) * across + y, -across};
        default:
            return {y * across, 1};
    }
}

}  // namespace

// Capping to_ at from_ keeps a source pixel no wider than an output pixel, so it touches at most
// two. The sums and pixels are sized from to_, so it must stay declared before them.
RowShrink::RowShrink(PixelSize from, PixelSize to, int orientation)
    : from_(from),
      to_{std::min(to.width, from.width), std::min(to.height, from.height)},
      orientation_(orientation),
      column_(static_cast<std::size_t>(from.width)),
      firstShare_(static_cast<std::size_t>(from.width)),
      rowSum_(static_cast<std::size_t>(to_.width) * 3),
      sum_(static_cast<std::size_t>(to_.width) * 3),
      pixels_(
          std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(to_.width) * to_.height)) {
    // On a line of from.width * to.width units, source pixel x spans to.width of them and output
    // pixel j from.width: a source pixel falls in one output pixel or across the border of two.
    const std::uint64_t in = static_cast<std::uint64_t>(to_.width);
    const std::uint64_t out = static_cast<std::uint64_t>(from_.width);
    for (std::size_t x = 0; x < column_.size(); ++x) {
        const std::uint64_t start = x * in;
        const std::uint64_t j = start / out;
        // Shrinking 5 columns to 2, x = 2 covers units 4 to 6 and the border is at 5: one unit
        // goes to column 0, one to column 1.
        const std::uint64_t border = (j + 1) * out;
        column_[x] = static_cast<std::uint32_t>(j);
        firstShare_[x] = static_cast<std::uint32_t>(std::min(start + in, border) - start);
    }
}

void RowShrink::add(const unsigned char* rgb) {
    if (rowsIn_ >= from_.height || to_.width <= 0) return;
    std::fill(rowSum_.begin(), rowSum_.end(), 0u);
    const std::uint32_t in = static_cast<std::uint32_t>(to_.width);
    for (std::size_t x = 0; x < column_.size(); ++x, rgb += 3) {
        const std::size_t j = column_[x] * std::size_t{3};
        const std::uint32_t first = firstShare_[x];
        const std::uint32_t rest = in - first;
        for (std::size_t c = 0; c < 3; ++c) rowSum_[j + c] += first * rgb[c];
        // The last source pixel ends exactly on the last border, so its rest is 0; without this
        // test the loop would write past the end of rowSum_.
        if (rest != 0) {
            for (std::size_t c = 0; c < 3; ++c) rowSum_[j + 3 + c] += rest * rgb[c];
        }
    }
    // The same split down the picture, with rows.
    const std::uint64_t in_y = static_cast<std::uint64_t>(to_.height);
    const std::uint64_t out_y = static_cast<std::uint64_t>(from_.height);
    const std::uint64_t start = static_cast<std::uint64_t>(rowsIn_) * in_y;
    const std::uint64_t border = (static_cast<std::uint64_t>(rowsOut_) + 1) * out_y;
    const std::uint64_t first = std::min(start + in_y, border) - start;
    for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += first * rowSum_[i];
    ++rowsIn_;
    // The output row is still short of its full height. Otherwise it must be written before sum_
    // is cleared, and what this source row has left over begins the next one.
    if (start + in_y < border) return;
    emitRow();
    const std::uint64_t rest = start + in_y - border;
    std::fill(sum_.begin(), sum_.end(), std::uint64_t{0});
    if (rest != 0) {
        for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += rest * rowSum_[i];
    }
}

void RowShrink::emitRow() {
    if (rowsOut_ >= to_.height) return;
    // Each output pixel gathered from.width * from.height units of area.
    const std::uint64_t area =
        static_cast<std::uint64_t>(from_.width) * static_cast<std::uint64_t>(from_.height);
    const Walk walk = walkOf(orientation_, rowsOut_, to_.width, to_.height);
    std::uint32_t* px = pixels_->data();
    std::ptrdiff_t at = walk.start;
    for (std::size_t x = 0; x < static_cast<std::size_t>(to_.width); ++x, at += walk.step) {
        const auto channel = [&](std::size_t c) {
            // Half the area is added to round to nearest: sums of 42 over an area of 4 give 44 / 4
            // = 11.
            return static_cast<std::uint32_t>((sum_[x * 3 + c] + area / 2) / area);
        };
        px[at] = 0xFF000000u | (channel(0) << 16) | (channel(1) << 8) | channel(2);
    }
    ++rowsOut_;
}

stage::Image RowShrink::take() {
    // The buffer moves out with the image, so a second call finds pixels_ null and returns an
    // empty image.
    if (rowsOut_ < to_.height || to_.width <= 0 || !pixels_) return {};
    const bool turned = orientation_ >= 5 && orientation_ <= 8;
    stage::Image image{turned ? to_.height : to_.width, turned ? to_.width : to_.height, std::move(pixels_)};
    pixels_.reset();
    return image;
}

}  // namespace ports
