#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zdv::server {

// The line of the PROXY protocol (version 1) that a front end such as HAProxy sends before the
// first request of a connection: it names the client the front end took the connection from.
struct ProxyHeader {
    enum class State {
        incomplete,  // may be one: more bytes are needed to tell
        absent,      // the bytes are not a PROXY line
        invalid,     // starts like one but is malformed or too long
        read,
    };
    State state = State::incomplete;
    std::size_t length = 0;  // of the line with its CRLF, once read
    std::string client;      // the client's address; empty for "UNKNOWN" (the front end's own check)
};

// The longest line the protocol allows, CRLF included.
inline constexpr std::size_t maxProxyLine = 107;

ProxyHeader readProxyHeader(std::string_view bytes);

}  // namespace zdv::server
