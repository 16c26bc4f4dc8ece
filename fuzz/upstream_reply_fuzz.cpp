#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "upstream_reply.h"

// An image host's reply as the proxy reads it: what passes is a picture of one exact image type
// that starts as that format does, and nothing larger than the cap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto res = zdv::server::proxyAnswer(zdv::server::readUpstreamReply(bytes, 4096));
    if (res.status != 200) return 0;
    const auto type = res.headers.find("Content-Type");
    if (type == res.headers.end() || res.body.size() > 4096) std::abort();
    const std::string_view t = type->second;
    if (!((t == "image/jpeg" && res.body.starts_with("\xFF\xD8\xFF")) ||
          (t == "image/png" && res.body.starts_with("\x89PNG")) ||
          (t == "image/gif" && res.body.starts_with("GIF8"))))
        std::abort();
    return 0;
}
