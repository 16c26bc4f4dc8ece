#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "http.h"

namespace zdv::server {

enum class LogLevel { info, warning, error };

// The server's log: one JSON object a line on standard error (the journal, under systemd), with
// the time, the level, and for an answer its route, status, duration and client. Never the
// address asked for, a body or a header: those may carry what a reader typed, or a secret.
// Lines are written by a thread of its own: a slow or stalled reader of the log holds no request,
// and what does not fit its queue is left out and counted.
class AccessLog {
  public:
    // Lines below least are left out; answers are info, warning from 400, error from 500.
    explicit AccessLog(LogLevel least = LogLevel::info, int fd = 2);
    // Writes what is queued, waiting a moment at most for a log that takes nothing.
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void answered(const Answered& answer);
    void note(LogLevel level, std::string_view message);

    [[nodiscard]] static std::string answerLine(const Answered& answer,
                                                std::chrono::system_clock::time_point at);
    [[nodiscard]] static LogLevel levelOf(int status);

  private:
    static constexpr std::size_t maxQueued = 4096;
    void queue(std::string line);
    void writeLoop();
    // False when the log is closed, or took nothing once the server stops.
    bool writeOut(const std::string& line) const;

    const LogLevel least_;
    const int fd_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::string> lines_;
    std::uint64_t dropped_ = 0;
    bool stopping_ = false;
    std::atomic<bool> stop_{false};  // stopping_, for the writer while it waits on the log
    std::thread thread_;             // last: starts once everything above exists
};

}  // namespace zdv::server
