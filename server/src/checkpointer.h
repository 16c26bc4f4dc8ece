#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zdv::server {

class Connection;

// Copies the write-ahead log back into the database on a thread and connection of its own, so
// that the writer never stops for it: the writer only says how large the log has grown.
class Checkpointer {
  public:
    // Takes over a connection to the same database.
    explicit Checkpointer(std::unique_ptr<Connection> connection);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    void logGrew(int pages);

  private:
    void loop();

    std::unique_ptr<Connection> connection_;
    std::mutex mutex_;
    std::condition_variable due_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace zdv::server
