/*
 * Runs HTTP GET requests asynchronously on two threads that share one io_context. A fetch first
 * takes a place in a shared atomic count, then a job is posted that resolves, connects, writes and
 * reads, each step started by the completion of the one before. Success and failure both end in
 * one function, which sorts the error into an outcome, gives the place back and hands the result
 * to the caller's callback. Handlers hold a shared pointer to their job, so it lives until the
 * last of them is gone.
 */
#include "image_fetcher.h"

// Boost 1.74's Asio uses std::exchange without including <utility> under C++20.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "quiet_threads.h"
#include "upstream_reply.h"

namespace zdv::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

constexpr int fetcherThreads = 2;

// One fetch: resolve, connect, send, read; the stream's one expiry covers all of it.
class Job : public std::enable_shared_from_this<Job> {
  public:
    // The resolver's strand is also the stream's executor, so the completion handlers of one job
    // never run at the same time on both threads.
    Job(net::io_context& io, std::size_t maxBody, std::function<void(Fetched)> done)
        : resolver_(net::make_strand(io)), stream_(resolver_.get_executor()), done_(std::move(done)) {
        // Past either limit the read ends with an error that finish() turns into tooLarge.
        parser_.body_limit(maxBody);
        parser_.header_limit(64 * 1024);
    }

    // The job must already be owned by a shared_ptr, since shared_from_this() is used here.
    void start(const WebAddress& address, const std::pair<std::string, std::string>& header,
               std::chrono::milliseconds deadline) {
        request_.method(bhttp::verb::get);
        request_.target(address.path);
        request_.version(11);
        const bool defaultPort = address.port == 80;
        // The port is named only when it is not 80: port 8080 on host a.b gives "a.b:8080", port
        // 80 gives "a.b".
        request_.set(bhttp::field::host,
                     address.host + (defaultPort ? "" : ":" + std::to_string(address.port)));
        request_.set(header.first, header.second);
        request_.set(bhttp::field::connection, "close");
        stream_.expires_after(deadline);
        // The resolver has no timer of its own: the stream's expiry cancels it too.
        guard_ = std::make_shared<net::steady_timer>(resolver_.get_executor(), deadline);
        guard_->async_wait([self = shared_from_this()](beast::error_code ec) {
            // Cancelling the timer in finish() also completes this wait, but with an error; only a
            // real expiry may count as a timeout.
            if (!ec) {
                self->timedOut_ = true;
                self->resolver_.cancel();
            }
        });
        resolver_.async_resolve(
            address.host, std::to_string(address.port),
            [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                if (ec) return self->finish(ec);
                self->connect(r);
            });
    }

  private:
    void connect(const tcp::resolver::results_type& addresses) {
        stream_.async_connect(
            addresses, [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                if (ec) return self->finish(ec);
                bhttp::async_write(self->stream_, self->request_, [self](beast::error_code e, std::size_t) {
                    if (e) return self->finish(e);
                    bhttp::async_read(self->stream_, self->buffer_, self->parser_,
                                      [self](beast::error_code r, std::size_t) { self->finish(r); });
                });
            });
    }

    // A resolve cut off by the timer reports a plain cancellation, so timedOut_ is needed beside
    // Beast's own timeout error. Errors not named here keep the default outcome, unreachable.
    void finish(beast::error_code ec) {
        guard_->cancel();
        Fetched result;
        if (ec == beast::error::timeout || timedOut_) {
            result.outcome = Fetched::Outcome::timedOut;
        } else if (ec == bhttp::error::body_limit || ec == bhttp::error::header_limit) {
            result.outcome = Fetched::Outcome::tooLarge;
        } else if (!ec) {
            result = fetchedFrom(parser_.release());
        }
        beast::error_code ignored;
        // The socket may never have been connected, so a failing shutdown is no reason to change
        // the result.
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        done_(std::move(result));
    }

    tcp::resolver resolver_;
    beast::tcp_stream stream_;
    std::shared_ptr<net::steady_timer> guard_;
    bool timedOut_ = false;
    bhttp::request<bhttp::empty_body> request_;
    beast::flat_buffer buffer_;
    bhttp::response_parser<bhttp::string_body> parser_;
    std::function<void(Fetched)> done_;
};

}  // namespace

struct ImageFetcher::Impl {
    // The work guard keeps run() from returning while no fetch is pending.
    explicit Impl(Limits l) : limits(l), work(net::make_work_guard(io)) {
        const SignalsBlocked quiet;
        for (int i = 0; i < fetcherThreads; ++i) threads.emplace_back([this] { io.run(); });
    }
    ~Impl() {
        work.reset();
        // Makes run() return without waiting for open fetches; the threads must be joined before
        // io is destroyed.
        io.stop();
        for (auto& t : threads) t.join();
    }

    const Limits limits;
    std::atomic<std::size_t> running{0};
    std::atomic<std::uint64_t> refused{0};
    net::io_context io;
    net::executor_work_guard<net::io_context::executor_type> work;
    std::vector<std::thread> threads;  // last: they run io
};

ImageFetcher::ImageFetcher(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}

ImageFetcher::~ImageFetcher() = default;

bool ImageFetcher::fetch(const WebAddress& address, std::pair<std::string, std::string> header,
                         std::function<void(Fetched)> done) {
    auto& running = impl_->running;
    // Counting first and checking the old value keeps two callers from both taking the last place:
    // with a cap of 32, the caller that sees 31 goes on and the one that sees 32 steps back.
    if (running.fetch_add(1) >= impl_->limits.maxRunning) {
        running.fetch_sub(1);
        ++impl_->refused;
        return false;
    }
    auto job = std::make_shared<Job>(impl_->io, impl_->limits.maxBody,
                                     [&running, done = std::move(done)](Fetched f) {
                                         // The place is free before done runs, so done can start a
                                         // new fetch in it.
                                         running.fetch_sub(1);
                                         done(std::move(f));
                                     });
    // Address and header are copied, as the caller's may be gone when the job starts; the deadline
    // counts from that start.
    net::post(impl_->io, [job, address, header, deadline = impl_->limits.deadline] {
        job->start(address, header, deadline);
    });
    return true;
}

std::size_t ImageFetcher::running() const {
    // Past the cap only for the moment a refused fetch is counted in.
    return std::min(impl_->running.load(), impl_->limits.maxRunning);
}

std::uint64_t ImageFetcher::refused() const {
    return impl_->refused.load();
}

}  // namespace zdv::server
