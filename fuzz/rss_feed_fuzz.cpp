#include <cstddef>
#include <cstdint>
#include <string_view>

#include "news/feed_convert.h"

// A feed as the newspaper site sends it, through conversion, merge and reading; the raw document
// goes through merge and reading too, as a list stored in the internal form would.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto doc = news::parseXml(text);
    if (!doc) return 0;
    const auto converted = news::conversie(*doc, "http://127.0.0.1/a?t=");
    const auto merged = news::samenvoegen(*converted, *doc, 30);
    (void)news::readItems(*merged);
    (void)news::readItems(*doc);
    return 0;
}
