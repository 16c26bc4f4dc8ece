#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using Bytes = std::string;  // raw bytes
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    bool ok = false;  // false: an I/O error (no connection, status 400 or above, timed out)
    int status = 0;   // 0 when there was no reply at all
    Bytes body;
    std::string error;        // a short description when not ok, for diagnostics only
    std::string contentType;  // the reply's Content-Type header as sent, "" when it had none
};

using RequestId = std::uint64_t;
using HttpCallback = std::function<void(const HttpResponse&)>;

// Requests complete later, on the event thread, each exactly once unless cancelled.
class Http {
  public:
    virtual ~Http() = default;
    virtual RequestId get(const std::string& url, HttpCallback done) = 0;
    virtual RequestId postForm(const std::string& url, const FormFields& fields, HttpCallback done) = 0;
    virtual RequestId postBytes(const std::string& url, const Bytes& body, const std::string& contentType,
                                HttpCallback done) = 0;
    // After cancel the callback is never called.
    virtual void cancel(RequestId id) = 0;
};

}  // namespace platform
