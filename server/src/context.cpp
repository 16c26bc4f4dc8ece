/*
 * Ends timed waits when the server stops, and derives from the settings and the bound port both
 * the server's public address and the hosts the image proxy may fetch.
 */
#include "context.h"

#include "http.h"
#include "text.h"
#include "web_address.h"

namespace zdv::server {

void Shutdown::trigger() {
    {
        // Without the lock, a waiter that had just checked the flag could miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

bool Shutdown::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // The flag is checked before sleeping, so a wait begun after trigger() returns true at once.
    return changed_.wait_for(lock, time, [this] { return stopping_; });
}

std::string Context::publicBase() const {
    if (!config.baseUrl.empty()) return config.baseUrl;
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

bool Context::proxyMayFetch(std::string_view hostAndPort) const {
    const std::string wanted = toLower(hostAndPort);
    if (config.proxyAllow.empty()) {
        // By default only the hosts the sample content names: the server itself.
        const std::string self = ":" + std::to_string(port);
        if (wanted == "127.0.0.1" + self || wanted == "localhost" + self) return true;
        if (!config.baseUrl.empty()) {
            const auto start = config.baseUrl.find("//") + 2;
            return wanted == toLower(config.baseUrl.substr(start, config.baseUrl.find('/', start) - start));
        }
        return false;
    }
    // A non-empty list replaces the defaults above, so the server itself must then be listed too.
    for (const auto& allowed : config.proxyAllow)
        if (allowed == wanted) return true;
    return false;
}

}  // namespace zdv::server
