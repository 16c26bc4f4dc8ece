/*
 * Serves one fixed reply over loopback TCP from a single background thread. The constructor binds
 * and listens before it starts that thread, so the port is settled before the first client is
 * accepted. The thread then loops: accept who is waiting, send what is due to each client, drop
 * the finished ones. The client list lives on the thread's own stack and needs no lock; the
 * destructor joins the thread before it closes the listening socket.
 */
#include "fake_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace zdv::server::testing {
namespace {

struct Client {
    int fd;
    std::size_t sent;
    std::chrono::steady_clock::time_point next;
};

}  // namespace

FakeHost::FakeHost(std::string reply, std::chrono::milliseconds byteInterval)
    : reply_(std::move(reply)), interval_(byteInterval) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
        ::listen(listener_, 1024) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) == 0)
        port_ = ntohs(where.sin_port);
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

FakeHost::~FakeHost() {
    thread_.request_stop();
    thread_.join();
    ::close(listener_);
}

void FakeHost::serve(std::stop_token stop) {
    using namespace std::chrono;
    std::vector<Client> clients;
    while (!stop.stop_requested()) {
        // Only the listener is polled: the 10 ms limit paces the sends to connected clients and
        // bounds how long a stop request goes unnoticed.
        pollfd listen{listener_, POLLIN, 0};
        ::poll(&listen, 1, 10);
        for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
            clients.push_back({fd, 0, steady_clock::now()});
        const auto now = steady_clock::now();
        for (auto& c : clients) {
            if (c.fd < 0 || now < c.next) continue;
            // Without an interval the whole remainder is offered, and a short send leaves the rest
            // for a later round.
            const std::size_t chunk = interval_.count() == 0 ? reply_.size() - c.sent : 1;
            const auto n = ::send(c.fd, reply_.data() + c.sent, chunk, MSG_NOSIGNAL);
            if (n > 0) c.sent += static_cast<std::size_t>(n);
            c.next = now + interval_;
            // A full send buffer (EAGAIN) is tried again later; another error marks the reply as
            // sent, so that the block below closes the connection.
            if (n < 0 && errno != EAGAIN) c.sent = reply_.size();
            if (c.sent >= reply_.size()) {
                // The request is read first, so that closing sends no reset over the reply.
                char ignored[4096];
                while (::recv(c.fd, ignored, sizeof ignored, MSG_DONTWAIT) > 0) {
                }
                ::shutdown(c.fd, SHUT_WR);
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // Erased after the loop, because erasing inside it would invalidate its iterators.
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    for (const auto& c : clients) ::close(c.fd);
}

std::string httpReply(const std::string& contentType, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace zdv::server::testing
