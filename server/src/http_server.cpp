#include "http_server.h"

#include "compression.h"
#include "proxy_header.h"
#include "quiet_threads.h"
#include "request_head.h"
#include "unavailable.h"

#include <sys/resource.h>

// Boost 1.74's Asio uses std::exchange without including <utility> under C++20.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <iostream>
#include <optional>
#include <thread>
#include <vector>

namespace zdv::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

// How long a refused client may go on sending before the connection is closed: long enough for
// it to finish writing and read the refusal.
constexpr std::chrono::seconds drainTime{2};

// One connection: waits for a request, reads its head under a deadline and its body under a cap,
// runs the route and writes the reply; repeats while the client keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, net::io_context::executor_type loop, const Router& router,
            const ServerLimits& limits, net::thread_pool& workers, bool fromTrustedProxy)
        : loop_(loop),
          stream_(std::move(socket)),
          router_(router),
          limits_(limits),
          workers_(workers),
          proxyLinePending_(fromTrustedProxy) {}

    [[nodiscard]] auto executor() { return stream_.get_executor(); }

    void start() {
        beast::error_code ec;
        // Replies go out as soon as they are written, not after the client's delayed ACK.
        stream_.socket().set_option(tcp::no_delay(true), ec);
        const auto peer = stream_.socket().remote_endpoint(ec);
        if (!ec) client_ = peer.address().to_string();
        waitForRequest();
    }

  private:
    void waitForRequest() {
        if (buffer_.size() > 0) return readHead();
        stream_.expires_after(limits_.keepAliveTimeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->close();
                                    self->buffer_.commit(n);
                                    self->readHead();
                                });
    }

    // Parses what has arrived already. A request that came whole (most do: a report is a few
    // hundred bytes) then goes to its route without another turn through the event loop.
    beast::error_code parseBuffered() {
        beast::error_code ec;
        while (buffer_.size() > 0 && !parser_->is_done()) {
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == bhttp::error::need_more) return {};
            if (ec || used == 0) break;
        }
        return ec;
    }

    // A trusted front end names the client in a line before the first request.
    void readProxyLine() {
        const std::string_view seen(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        const auto header = readProxyHeader(seen);
        switch (header.state) {
            case ProxyHeader::State::incomplete:
                stream_.expires_after(limits_.headTimeout);
                stream_.async_read_some(buffer_.prepare(maxProxyLine),
                                        [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                            if (ec) return self->close();
                                            self->buffer_.commit(n);
                                            self->readHead();
                                        });
                return;
            case ProxyHeader::State::invalid:
                return refuse(bhttp::status::bad_request, "malformed PROXY protocol line");
            case ProxyHeader::State::read:
                if (!header.client.empty()) client_ = header.client;
                buffer_.consume(header.length);
                break;
            case ProxyHeader::State::absent:
                break;
        }
        proxyLinePending_ = false;
        readHead();
    }

    void readHead() {
        if (proxyLinePending_) return readProxyLine();
        started_ = std::chrono::steady_clock::now();
        route_ = nullptr;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHead));
        parser_->body_limit(limits_.maxBody);
        if (buffer_.size() > 0) {
            const auto ec = parseBuffered();
            if (ec || parser_->is_header_done()) return onHead(ec);
        }
        // The deadline runs from the first byte, so dripping bytes does not extend it.
        armDeadline(limits_.headTimeout);
        bhttp::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    // A deadline of the server's own, so that a client too slow is told so (408) before it goes.
    void armDeadline(std::chrono::milliseconds limit) {
        stream_.expires_never();
        timedOut_ = false;
        deadline_.expires_after(limit);
        deadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->timedOut_ = true;
            beast::error_code ignored;
            self->stream_.socket().cancel(ignored);
        });
    }

    // A request line that alone passes the head's cap.
    bool targetTooLong() const {
        const std::string_view seen(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        return seen.substr(0, maxTarget + 64).find("\r\n") == std::string_view::npos;
    }

    void onHead(beast::error_code ec) {
        deadline_.cancel();
        if (ec == net::error::operation_aborted && timedOut_)
            return refuse(bhttp::status::request_timeout, "head not complete " +
                                                              std::to_string(limits_.headTimeout.count()) +
                                                              " ms after its first byte");
        // A declared length past the cap is known from the head: refused before any body is read.
        if (ec == bhttp::error::body_limit)
            return refuse(bhttp::status::payload_too_large, "declared body past the cap");
        if (ec == bhttp::error::header_limit) {
            if (targetTooLong())
                return refuse(bhttp::status::uri_too_long, "request line past the head's cap");
            return refuse(bhttp::status::request_header_fields_too_large, "head past its cap");
        }
        // The client went: nobody to answer.
        if (ec == beast::error::timeout || ec == net::error::eof || ec == net::error::connection_reset ||
            ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
            ec == net::error::operation_aborted)
            return close();
        if (ec) return refuse(bhttp::status::bad_request, "malformed head: " + ec.message());
        if (const auto refusal = headRefusal(factsOf(parser_->get())))
            return refuse(static_cast<bhttp::status>(refusal->status), refusal->reason);
        if (const auto early = parseBuffered()) {
            if (early == bhttp::error::body_limit)
                return refuse(bhttp::status::payload_too_large, "body past the cap");
            return refuse(bhttp::status::bad_request, "malformed body: " + early.message());
        }
        if (parser_->is_done()) return dispatch();
        // An HTTP/1.0 client does not know 100 Continue: it just sends its body.
        if (parser_->get().version() >= 11 &&
            beast::iequals(parser_->get()[bhttp::field::expect], "100-continue")) {
            auto go = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
            stream_.expires_after(limits_.writeTimeout);
            return bhttp::async_write(stream_, *go,
                                      [self = shared_from_this(), go](beast::error_code e, std::size_t) {
                                          if (e) return self->close();
                                          self->readBody();
                                      });
        }
        readBody();
    }

    void readBody() {
        armDeadline(limits_.bodyTimeout);
        bhttp::async_read(
            stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->deadline_.cancel();
                if (ec == net::error::operation_aborted && self->timedOut_)
                    return self->refuse(bhttp::status::request_timeout,
                                        "body not complete within " +
                                            std::to_string(self->limits_.bodyTimeout.count()) + " ms");
                // A body of any framing that passes the cap is dropped unseen.
                if (ec == bhttp::error::body_limit)
                    return self->refuse(bhttp::status::payload_too_large, "body past the cap");
                if (ec == bhttp::error::partial_message || ec == net::error::eof ||
                    ec == net::error::connection_reset)
                    return self->close();
                if (ec) return self->refuse(bhttp::status::bad_request, "malformed body: " + ec.message());
                self->dispatch();
            });
    }

    static std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

    static RequestHead factsOf(const bhttp::request<bhttp::string_body>& head) {
        RequestHead facts;
        facts.version = head.version();
        facts.target = view(head.target());
        for (const auto& f : head) {
            if (f.name() == bhttp::field::host) facts.hosts.push_back(view(f.value()));
            if (f.name() == bhttp::field::transfer_encoding)
                facts.transferEncodings.push_back(view(f.value()));
            if (f.name() == bhttp::field::content_length) facts.contentLength = true;
        }
        return facts;
    }

    void dispatch() {
        auto& head = parser_->get();
        auto req = std::make_shared<Request>();
        req->method = std::string(head.method_string());
        req->target = originForm(view(head.target()));
        parseTarget(*req);
        for (const auto& f : head) req->headers.emplace(std::string(f.name_string()), std::string(f.value()));
        req->body = std::move(head.body());
        req->remote_addr = client_;
        version_ = head.version();
        keepAlive_ = head.keep_alive();
        headOnly_ = head.method() == bhttp::verb::head;
        acceptEncoding_.clear();
        const auto [first, last] = head.equal_range(bhttp::field::accept_encoding);
        for (auto f = first; f != last; ++f) acceptEncoding_ += std::string(f->value()) + ",";
        const auto* route = router_.find(*req);
        route_ = route;
        method_ = req->method;
        if (limits_.replyDelay.count() > 0 && !(route && route->pace == Pace::quick)) {
            delay_.expires_after(limits_.replyDelay);
            return delay_.async_wait(
                [self = shared_from_this(), route, req](beast::error_code) { self->answer(route, req); });
        }
        answer(route, req);
    }

    void answer(const Router::Route* route, const std::shared_ptr<Request>& req) {
        if (!route) return reply(noRoute(*req));
        if (route->deferred) {
            try {
                // The reply may come from another thread (the database writer): the connection and
                // the request go with it back to their own thread and are let go there, so that
                // freeing them never falls to the writer.
                route->deferred(*req, [self = shared_from_this(), req](Response res) mutable {
                    const auto loop = self->loop_;
                    net::post(loop, [self = std::move(self), req = std::move(req),
                                     res = std::move(res)]() mutable { self->reply(std::move(res)); });
                });
            } catch (const Unavailable&) {
                reply(unavailable());
            } catch (const std::exception&) {
                reply(failure());
            }
            return;
        }
        if (route->pace == Pace::quick) return reply(run(*route, *req));
        net::post(workers_, [self = shared_from_this(), req, route]() mutable {
            net::post(self->stream_.get_executor(),
                      [self, res = self->run(*route, *req)]() mutable { self->reply(std::move(res)); });
        });
    }

    // 405 with the methods the address takes, 501 for a method no address takes, else 404.
    Response noRoute(const Request& req) const {
        Response res;
        res.status = 404;
        if (const auto methods = router_.methodsAt(req); !methods.empty()) {
            res.status = 405;
            res.set_header("Allow", methods);
        } else if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
            res.status = 501;
        }
        if (res.status != 404) note(std::to_string(res.status) + " for method " + req.method);
        return res;
    }

    void note(const std::string& what) const {
        const std::string line = "refused " + client_ + ": " + what;
        if (limits_.log) return limits_.log(line);
        std::cerr << "zandvoeter-server: " + line + "\n" << std::flush;
    }

    static Response failure() {
        Response res;
        res.status = 500;
        return res;
    }

    // What the route needs cannot be reached for now; nothing of the request was kept.
    static Response unavailable() {
        Response res;
        res.status = 503;
        res.set_header("Retry-After", "1");
        return res;
    }

    static Response run(const Router::Route& route, const Request& req) {
        Response res;
        try {
            route.handler(req, res);
        } catch (const Unavailable&) {
            res = unavailable();
        } catch (const std::exception&) {
            res = failure();
        }
        return res;
    }

    void reply(Response res) {
        // Before the head is written: a HEAD's length is the one its GET would send.
        try {
            compressForClient(acceptEncoding_, res);
        } catch (const std::exception&) {
            // Sent as it is.
        }
        auto out = std::make_shared<bhttp::response<bhttp::string_body>>(
            static_cast<bhttp::status>(res.status), version_);
        for (const auto& [name, value] : res.headers) out->insert(name, value);
        for (const auto& [name, value] : router_.alwaysHeaders())
            if (!res.headers.contains(name)) out->insert(name, value);
        out->keep_alive(keepAlive_);
        if (res.status == 304) {
            // Its headers describe the copy the client keeps, for HEAD too: a length of 0 would not.
        } else if (headOnly_) {
            out->content_length(res.body.size());
        } else {
            out->body() = std::move(res.body);
            out->prepare_payload();
        }
        write(out);
    }

    void write(const std::shared_ptr<bhttp::response<bhttp::string_body>>& reply) {
        stream_.expires_after(limits_.writeTimeout);
        bhttp::async_write(stream_, *reply,
                           [self = shared_from_this(), reply](beast::error_code ec, std::size_t) {
                               if (ec) return self->close();
                               self->tell(reply->result_int());
                               if (!reply->keep_alive()) return self->close();
                               self->waitForRequest();
                           });
    }

    // Answers at once and closes; what the client still sends is read and thrown away for a
    // moment, so that it sees the answer instead of a reset.
    void refuse(bhttp::status status, const std::string& reason) {
        noteRefusedHead();
        note(std::to_string(static_cast<unsigned>(status)) + " " + reason);
        auto reply = std::make_shared<bhttp::response<bhttp::string_body>>(status, 11);
        reply->set(bhttp::field::content_type, "text/plain; charset=utf-8");
        for (const auto& [name, value] : router_.alwaysHeaders()) reply->set(name, value);
        reply->body() = std::string(bhttp::obsolete_reason(status)) + "\n";
        reply->keep_alive(false);
        reply->prepare_payload();
        stream_.expires_after(limits_.writeTimeout);
        bhttp::async_write(stream_, *reply,
                           [self = shared_from_this(), reply](beast::error_code ec, std::size_t) {
                               if (ec) return self->close();
                               self->tell(reply->result_int());
                               beast::error_code ignored;
                               self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                               self->stream_.expires_after(drainTime);
                               self->drain();
                           });
    }

    // A request refused before it was dispatched is told under the route its head names, if any.
    void noteRefusedHead() {
        route_ = nullptr;
        method_.clear();
        if (!parser_ || !parser_->is_header_done()) return;
        Request req;
        req.method = std::string(parser_->get().method_string());
        req.target = std::string(parser_->get().target());
        parseTarget(req);
        route_ = router_.find(req);
        method_ = req.method;
    }

    void tell(unsigned status) {
        const auto& observer = router_.answered();
        if (!observer) return;
        observer({method_, route_ ? std::string_view(route_->name) : std::string_view(),
                  static_cast<int>(status), std::chrono::steady_clock::now() - started_, client_});
    }

    void drain() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(64 * 1024),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->close();
                                    self->drain();
                                });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    // The connection's event loop by its own type: a reply handed over from another thread is
    // posted to it without the stream's type-erased executor.
    const net::io_context::executor_type loop_;
    beast::tcp_stream stream_;
    net::steady_timer delay_{stream_.get_executor()};
    net::steady_timer deadline_{stream_.get_executor()};
    bool timedOut_ = false;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    const Router& router_;
    const ServerLimits& limits_;
    net::thread_pool& workers_;
    bool proxyLinePending_ = false;
    std::string client_;  // the peer's address, or the one a trusted front end named
    // Of the request being answered: one at a time per connection.
    unsigned version_ = 11;
    bool keepAlive_ = false;
    bool headOnly_ = false;
    std::string acceptEncoding_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    const Router::Route* route_ = nullptr;
    std::string method_;
};

}  // namespace

// Each reading thread has an event loop of its own and the connections given to it: a connection's
// handlers never meet another thread's, so they need no strand, and the threads share no queue.
struct HttpServer::Impl {
    Impl(const Router& r, ServerLimits l)
        : router(r),
          limits(l),
          loops([&] {
              std::vector<std::unique_ptr<net::io_context>> all;
              for (int i = 0; i < std::max(1, l.ioThreads); ++i)
                  all.push_back(std::make_unique<net::io_context>(1));
              return all;
          }()),
          workers([&] {
              const SignalsBlocked quiet;
              return std::make_unique<net::thread_pool>(static_cast<std::size_t>(l.workers));
          }()),
          acceptor(*loops.front()),
          retry(*loops.front()) {
        for (const auto& address : l.trustedProxies) {
            beast::error_code ec;
            const auto parsed = net::ip::make_address(address, ec);
            if (!ec) proxies.push_back(parsed);
        }
    }

    void accept() {
        auto& loop = *loops[nextLoop++ % loops.size()];
        acceptor.async_accept(loop, [this, &loop](beast::error_code ec, tcp::socket socket) {
            if (!acceptor.is_open()) return;
            if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space) {
                // Out of descriptors: try again shortly instead of spinning.
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](beast::error_code) { accept(); });
                return;
            }
            if (!ec) {
                beast::error_code peerError;
                const auto peer = socket.remote_endpoint(peerError);
                const bool trusted =
                    !peerError && std::find(proxies.begin(), proxies.end(), peer.address()) != proxies.end();
                auto session = std::make_shared<Session>(std::move(socket), loop.get_executor(), router,
                                                         limits, *workers, trusted);
                // Started on its own loop's thread, like everything it does after.
                net::post(session->executor(), [session] { session->start(); });
            }
            accept();
        });
    }

    const Router& router;
    const ServerLimits limits;
    std::vector<std::unique_ptr<net::io_context>> loops;  // the first also accepts
    std::size_t nextLoop = 0;
    std::unique_ptr<net::thread_pool> workers;  // after the loops: its waiting jobs hold their connections
    tcp::acceptor acceptor;
    net::steady_timer retry;
    std::vector<net::ip::address> proxies;
};

HttpServer::HttpServer(const Router& router, ServerLimits limits)
    : impl_(std::make_unique<Impl>(router, limits)) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind(int port) {
    // Every open connection takes a descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    beast::error_code ec;
    const tcp::endpoint where(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(where.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(where, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return -1;
    return acceptor.local_endpoint().port();
}

bool HttpServer::run() {
    if (!impl_->acceptor.is_open()) return false;
    impl_->accept();
    {
        std::vector<std::jthread> threads;
        const SignalsBlocked quiet;
        for (std::size_t i = 1; i < impl_->loops.size(); ++i) {
            threads.emplace_back([loop = impl_->loops[i].get()] {
                // Runs while it has no connection too, until stop().
                const auto busy = net::make_work_guard(*loop);
                loop->run();
            });
        }
        impl_->loops.front()->run();
    }
    impl_->workers->stop();
    impl_->workers->join();
    return true;
}

void HttpServer::stop() {
    net::post(*impl_->loops.front(), [this] {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        // Each loop stops once it has run what it holds already: an answer whose last byte went
        // out just before is still told to the log and the metrics.
        for (auto& loop : impl_->loops) net::post(*loop, [stopping = loop.get()] { stopping->stop(); });
    });
}

}  // namespace zdv::server
