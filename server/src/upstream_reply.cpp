#include "upstream_reply.h"

#include <boost/beast/core.hpp>

#include "reply.h"
#include "text.h"

namespace zdv::server {
namespace {

namespace bhttp = boost::beast::http;

// The reply's media type must be one of these, with nothing after it, and its first bytes must
// be that format's: a page labelled as an image is not passed on.
struct ImageKind {
    const char* type;
    std::string_view magic;
};
constexpr ImageKind imageKinds[] = {
    {"image/jpeg", std::string_view("\xFF\xD8\xFF", 3)},
    {"image/png", std::string_view("\x89PNG\r\n\x1A\n", 8)},
    {"image/gif", std::string_view("GIF8", 4)},
};

const ImageKind* imageKind(const Fetched& fetched) {
    const std::string type = toLower(trim(fetched.contentType));
    for (const auto& kind : imageKinds)
        if (type == kind.type && fetched.body.starts_with(kind.magic)) return &kind;
    return nullptr;
}

}  // namespace

Response proxyAnswer(Fetched fetched) {
    Response res;
    switch (fetched.outcome) {
        case Fetched::Outcome::timedOut:
            refuse(res, 504, "afbeelding niet op tijd binnen");
            return res;
        case Fetched::Outcome::tooLarge:
            refuse(res, 502, "afbeelding te groot");
            return res;
        case Fetched::Outcome::unreachable:
            refuse(res, 504, "afbeelding niet bereikbaar");
            return res;
        case Fetched::Outcome::ok:
            break;
    }
    if (fetched.status != 200) {
        refuse(res, 502, "afbeelding niet gevonden");
        return res;
    }
    const auto* kind = imageKind(fetched);
    if (!kind) {
        refuse(res, 502, "geen afbeelding");
        return res;
    }
    res.set_content(std::move(fetched.body), kind->type);
    return res;
}

Fetched fetchedFrom(bhttp::response<bhttp::string_body> reply) {
    Fetched result;
    result.outcome = Fetched::Outcome::ok;
    result.status = static_cast<int>(reply.result_int());
    if (reply.count(bhttp::field::content_type) == 1)
        result.contentType = std::string(reply[bhttp::field::content_type]);
    result.body = std::move(reply.body());
    return result;
}

Fetched readUpstreamReply(std::string_view bytes, std::size_t maxBody) {
    bhttp::response_parser<bhttp::string_body> parser;
    parser.body_limit(maxBody);
    parser.header_limit(64 * 1024);
    boost::beast::error_code ec;
    while (!bytes.empty() && !parser.is_done()) {
        const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
        bytes.remove_prefix(used);
        if (ec == bhttp::error::need_more) {
            ec = {};
            if (used == 0) break;
            continue;
        }
        if (ec) break;
    }
    // The end of the bytes is the end of a reply framed by the closing of the connection; a head
    // not yet begun or not whole is no reply.
    if (!ec && !parser.is_done()) {
        if (parser.got_some() && parser.is_header_done())
            parser.put_eof(ec);
        else
            ec = bhttp::error::partial_message;
    }
    Fetched result;
    if (ec == bhttp::error::body_limit || ec == bhttp::error::header_limit)
        result.outcome = Fetched::Outcome::tooLarge;
    else if (!ec && parser.is_done())
        return fetchedFrom(parser.release());
    return result;
}

}  // namespace zdv::server
