#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct HostileAddress {
    std::string address;
    bool ok;
};

// Addresses that made a backtracking matcher of the e-mail rule take exponential time: dotted
// domains of many short labels that fail only at their very last character, and long ones that pass.
inline std::vector<HostileAddress> hostileAddresses() {
    std::vector<HostileAddress> out;
    const auto labels = [](std::size_t n, const std::string& label) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += label;
        return s;
    };
    for (const std::size_t n : {26, 45, 500}) {
        out.push_back({"a@" + labels(n, "a.") + "!", false});
        out.push_back({"a@" + labels(n, "a.") + "a!", false});
        out.push_back({"a@" + labels(n, "a-.") + "a1", false});
        out.push_back({"a@" + labels(n, "a.") + "abcde", false});
        out.push_back({"a@" + labels(n, "a_.") + "a@", false});
        out.push_back({labels(n, "a.") + "@" + labels(n, "a.") + "nl", true});
    }
    return out;
}

}  // namespace testing_support
