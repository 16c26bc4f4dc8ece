#pragma once

#include <stdexcept>

namespace zdv::server {

// Thrown by a route that cannot be served for now (the database cannot be reached); the request
// is answered 503 and nothing of it is kept.
class Unavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace zdv::server
