#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zdv::server::testing {

// A connected socket to 127.0.0.1:port, or -1; from the loopback address from (127.0.0.2 and on
// are other clients on the same machine), or from 127.0.0.1 when it is empty.
int connectLoopback(int port, const std::string& from = {});

// A plain TCP connection to 127.0.0.1, for requests no HTTP client would send; closed when this goes.
class RawConnection {
  public:
    explicit RawConnection(int port, const std::string& from = {});
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False when the server has closed the connection.
    bool send(const std::string& bytes);
    // The status of the reply; 0 when the server closed the connection without one, -1 when
    // nothing came within the time.
    int readStatus(std::chrono::milliseconds within);
    // Everything the server sends until it closes the connection; empty when it has not closed
    // it within the time.
    std::optional<std::string> readUntilClosed(std::chrono::milliseconds within);

  private:
    int fd_ = -1;
};

}  // namespace zdv::server::testing
