#include "access_log.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <utility>

#include "quiet_threads.h"

namespace zdv::server {
namespace {

std::string_view name(LogLevel level) {
    switch (level) {
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
        case LogLevel::error:
            return "error";
    }
    return "info";
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Runs that need no escape go in whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u >= 0x20 && u != '"' && u != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (u >= 0x20) {
            out += '\\';
            out += text[i];
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        }
    }
    out.append(text, plain);
    out += '"';
}

// A number in at least `width` digits, zero-padded.
void appendNumber(std::string& out, long long value, int width) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (auto n = end - digits; n < width; ++n) out += '0';
    out.append(digits, end);
}

// RFC 3339 in UTC with milliseconds, worked out from the clock's count: gmtime_r takes the C
// library's time-zone lock on every call, which every answer's line would queue for.
void appendTime(std::string& out, std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(at);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    appendNumber(out, static_cast<int>(date.year()), 4);
    out += '-';
    appendNumber(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    appendNumber(out, static_cast<unsigned>(date.day()), 2);
    out += 'T';
    appendNumber(out, time.hours().count(), 2);
    out += ':';
    appendNumber(out, time.minutes().count(), 2);
    out += ':';
    appendNumber(out, time.seconds().count(), 2);
    out += '.';
    appendNumber(out, time.subseconds().count(), 3);
    out += 'Z';
}

std::string start(LogLevel level, std::chrono::system_clock::time_point at) {
    std::string line;
    line.reserve(160);
    line += "{\"time\":\"";
    appendTime(line, at);
    line += "\",\"level\":\"";
    line += name(level);
    line += '"';
    return line;
}

// How long the writer lets lines gather after a write: at most this much later on the log.
constexpr std::chrono::milliseconds gatherTime{1};

}  // namespace

LogLevel AccessLog::levelOf(int status) {
    return status >= 500 ? LogLevel::error : status >= 400 ? LogLevel::warning : LogLevel::info;
}

std::string AccessLog::answerLine(const Answered& answer, std::chrono::system_clock::time_point at) {
    std::string line = start(levelOf(answer.status), at);
    line += ",\"method\":";
    appendJsonString(line, answer.method);
    line += ",\"route\":";
    appendJsonString(line, answer.route.empty() ? std::string_view("none") : answer.route);
    line += ",\"status\":";
    appendNumber(line, answer.status, 1);
    line += ",\"duration_ms\":";
    char duration[32];
    const auto [end, ec] = std::to_chars(duration, duration + sizeof duration,
                                         std::chrono::duration<double, std::milli>(answer.took).count(),
                                         std::chars_format::fixed, 3);
    line.append(duration, ec == std::errc() ? end : duration);
    line += ",\"client\":";
    appendJsonString(line, answer.client);
    line += "}\n";
    return line;
}

AccessLog::AccessLog(LogLevel least, int fd)
    : least_(least), fd_(fd), thread_([this] {
          const SignalsBlocked quiet;
          return std::thread([this] { writeLoop(); });
      }()) {}

AccessLog::~AccessLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_ = true;
    queued_.notify_one();
    thread_.join();
}

void AccessLog::answered(const Answered& answer) {
    if (levelOf(answer.status) < least_) return;
    queue(answerLine(answer, std::chrono::system_clock::now()));
}

void AccessLog::note(LogLevel level, std::string_view message) {
    if (level < least_) return;
    std::string line = start(level, std::chrono::system_clock::now());
    line += ",\"message\":";
    appendJsonString(line, message);
    line += "}\n";
    queue(std::move(line));
}

void AccessLog::queue(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (lines_.size() >= maxQueued) {
            ++dropped_;
            return;
        }
        lines_.push_back(std::move(line));
        // The writer only ever waits for an empty queue: a line behind others wakes nobody.
        if (lines_.size() > 1) return;
    }
    queued_.notify_one();
}

void AccessLog::writeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !lines_.empty() || dropped_ > 0; });
        if (lines_.empty() && dropped_ == 0) return;
        std::deque<std::string> out;
        out.swap(lines_);
        const auto dropped = std::exchange(dropped_, 0);
        lock.unlock();
        if (dropped > 0)
            out.push_back(start(LogLevel::warning, std::chrono::system_clock::now()) + ",\"message\":\"" +
                          std::to_string(dropped) + " lines left out: the log took too long\"}\n");
        // Whole lines, many to a write.
        std::string chunk;
        for (auto& line : out) {
            chunk += line;
            if (chunk.size() < 64 * 1024 && &line != &out.back()) continue;
            if (!writeOut(chunk)) break;
            chunk.clear();
        }
        // Lines that come meanwhile gather for the next write instead of each waking this thread,
        // which under load would cost the answering threads more than the line itself.
        if (!stop_) std::this_thread::sleep_for(gatherTime);
        lock.lock();
    }
}

bool AccessLog::writeOut(const std::string& line) const {
    // A stalled log is waited for while serving (the queue drops what comes meanwhile); once the
    // server stops, only briefly.
    constexpr int sliceMs = 200;
    bool lastTry = false;
    std::size_t done = 0;
    while (done < line.size()) {
        pollfd ready{fd_, POLLOUT, 0};
        const int polled = poll(&ready, 1, sliceMs);
        if (polled < 0 && errno != EINTR) return false;
        if (polled <= 0) {
            if (lastTry) return false;
            lastTry = stop_.load();
            continue;
        }
        if (ready.revents & (POLLERR | POLLNVAL)) return false;
        const auto n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A closed log (EPIPE) is no reason to stop serving.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace zdv::server
