#include "checkpointer.h"

#include "quiet_threads.h"
#include "statements.h"

namespace zdv::server {
namespace {

// SQLite's own default for when a checkpoint is due.
constexpr int checkpointPages = 1000;

}  // namespace

Checkpointer::Checkpointer(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), thread_([this] {
          const SignalsBlocked quiet;
          return std::thread([this] { loop(); });
      }()) {}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    due_.notify_one();
    thread_.join();
}

void Checkpointer::logGrew(int pages) {
    if (pages < checkpointPages) return;
    {
        std::lock_guard lock(mutex_);
        if (wanted_) return;
        wanted_ = true;
    }
    due_.notify_one();
}

void Checkpointer::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        due_.wait(lock, [this] { return stopping_ || wanted_; });
        if (stopping_) return;
        lock.unlock();
        // PASSIVE: copies what no reader still needs and never waits for the writer.
        connection_->run("PRAGMA wal_checkpoint(PASSIVE);");
        lock.lock();
        wanted_ = false;
    }
}

}  // namespace zdv::server
