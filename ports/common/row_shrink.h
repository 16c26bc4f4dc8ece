#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ports/common/cover_size.h"
#include "stage/image.h"

namespace ports {

// Shrinks a picture handed over one RGB row at a time into a smaller one, each of its pixels the
// average of the area it covers, and writes it turned as an Exif orientation (1 to 8) says. Only
// the shrunk picture and one row of sums are held, never the large one.
class RowShrink {
  public:
    // to is at most from on both sides.
    RowShrink(PixelSize from, PixelSize to, int orientation);

    // The next row of from.width RGB triples; rows past from.height are ignored.
    void add(const unsigned char* rgb);
    // The picture, once every row is in; invalid before.
    [[nodiscard]] stage::Image take();

  private:
    void emitRow();

    PixelSize from_;
    PixelSize to_;
    int orientation_;
    int rowsIn_ = 0;
    int rowsOut_ = 0;
    // Source column x adds firstShare_[x] of its area to column column_[x] and the rest to the next.
    std::vector<std::uint32_t> column_;
    std::vector<std::uint32_t> firstShare_;
    std::vector<std::uint32_t> rowSum_;  // one source row, shrunk across: R, G, B for each column
    std::vector<std::uint64_t> sum_;     // the output row being filled
    std::shared_ptr<std::vector<std::uint32_t>> pixels_;
};

}  // namespace ports
