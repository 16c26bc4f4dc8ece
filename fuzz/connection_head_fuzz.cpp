#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "proxy_header.h"
#include "request_head.h"

// What opens a connection: a front end's PROXY line, then a request's head fields (target, Host
// and Transfer-Encoding lines of the input). A PROXY line read names a real address within the
// protocol's length; a head taken has one plain Host and at most exactly "chunked".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto line = zdv::server::readProxyHeader(bytes);
    if (line.state == zdv::server::ProxyHeader::State::read) {
        if (line.length > zdv::server::maxProxyLine || line.length > size ||
            bytes.substr(line.length - 2, 2) != "\r\n")
            std::abort();
        unsigned char address[16];
        if (!line.client.empty() && inet_pton(AF_INET, line.client.c_str(), address) != 1 &&
            inet_pton(AF_INET6, line.client.c_str(), address) != 1)
            std::abort();
    }
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at <= bytes.size();) {
        const auto end = bytes.find('\n', at);
        fields.push_back(bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    zdv::server::RequestHead head;
    head.version = size % 2 ? 10 : 11;
    head.target = fields.front();
    for (std::size_t i = 1; i < fields.size(); ++i)
        (fields[i].starts_with('c') ? head.transferEncodings : head.hosts).push_back(fields[i]);
    if (!zdv::server::headRefusal(head)) {
        if (head.hosts.size() > 1 || (head.version >= 11 && head.hosts.empty()) ||
            head.target.size() > zdv::server::maxTarget || head.transferEncodings.size() > 1)
            std::abort();
    }
    const std::string origin = zdv::server::originForm(head.target);
    if (origin.size() > head.target.size() + 1) std::abort();
    return 0;
}
