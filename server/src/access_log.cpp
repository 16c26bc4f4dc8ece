#include "access_log.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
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
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// RFC 3339 in UTC with milliseconds.
std::string timeText(std::chrono::system_clock::time_point at) {
    const auto t = std::chrono::system_clock::to_time_t(at);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buffer;
}

std::string start(LogLevel level, std::chrono::system_clock::time_point at) {
    std::string line = "{\"time\":\"" + timeText(at) + "\",\"level\":\"";
    line += name(level);
    line += '"';
    return line;
}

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
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ",\"status\":%d,\"duration_ms\":%.3f", answer.status,
                  std::chrono::duration<double, std::milli>(answer.took).count());
    line += numbers;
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
