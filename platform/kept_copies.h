#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A reply the app read well, as it came, with the moment it came in.
struct KeptCopy {
    std::string key;  // what it is: the address it came from, or a name of the app's
    std::string bytes;
    std::string contentType;
    double fetchedMs = 0;  // ms since 1 January 1970 UTC
    // The reader's own input waiting to go (a tip and its photo): it counts towards the bound but
    // newer copies never push it out; whoever keeps it bounds it.
    bool held = false;
};

// The device's copies of what the app last read, so that the paper can be read without a
// connection. Bounded: the oldest copies go first (held ones never). A store that cannot be read is emptied,
// never trusted.
class KeptCopies {
  public:
    virtual ~KeptCopies() = default;
    [[nodiscard]] virtual std::optional<KeptCopy> find(const std::string& key) const = 0;
    // Keeps the copies of one refresh together, each in place of an older one of its key. False
    // when they could not be kept (the disk is full): the copies kept before stay as they were.
    virtual bool keep(const std::vector<KeptCopy>& copies) = 0;
    virtual void drop(const std::string& key) = 0;
    // A copy its reader could not read back goes, with a log line saying why.
    virtual void dropUnreadable(const std::string& key, const std::string& why) = 0;
    // The keys that begin with prefix, oldest first.
    [[nodiscard]] virtual std::vector<std::string> keys(const std::string& prefix) const = 0;
};

}  // namespace platform
