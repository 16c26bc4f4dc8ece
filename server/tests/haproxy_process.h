#pragma once

#include <sys/types.h>

#include <string>

namespace zdv::server::testing {

// HAProxy with the repository's configuration, on a free loopback port, in front of two server
// instances; stopped when this goes.
class HaproxyProcess {
  public:
    HaproxyProcess(int firstPort, int secondPort);
    ~HaproxyProcess();
    HaproxyProcess(const HaproxyProcess&) = delete;
    HaproxyProcess& operator=(const HaproxyProcess&) = delete;

    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace zdv::server::testing
