#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "access_log.h"
#include "address_list.h"
#include "settings.h"

namespace zdv::server {

// How a service is made to fail, so that the app's failure paths can be tried.
enum class Fault { none, http500, brokenXml, hang };

struct Config {
    int port = 8470;
    std::filesystem::path dataDir;
    // A libpq connection URI; empty: the SQLite file in dataDir. May hold a password: never shown.
    std::string database;
    std::filesystem::path contentDir;
    std::string baseUrl;  // empty: http://127.0.0.1:port/; never taken from a request
    std::string role = "primary";
    int edition = 13;
    std::string versionText = "V1.4";
    std::string statementPeriod;          // empty: as the sample content says
    std::string editorPassword;           // empty: the editors' page is refused
    std::string weatherKey;               // empty: any well-formed key is accepted
    std::vector<std::string> proxyAllow;  // host[:port]; empty: the server itself
    // Addresses of front ends whose PROXY protocol line is believed; empty: none.
    std::vector<std::string> trustedProxies;
    Fault editionFault = Fault::none;
    Fault feedFault = Fault::none;
    std::string feedFaultCategory;  // empty: every feed
    std::chrono::milliseconds delay{0};
    std::chrono::seconds hangLimit{300};
    // A client must send a request's head within this time of its first byte, or it is dropped.
    std::chrono::milliseconds headTimeout{10000};
    int threads = 64;               // threads that run requests; waiting connections need none
    std::size_t writeQueue = 4096;  // writes waiting for the disk before new ones get 503
    std::size_t proxyFetches = 32;  // image fetches at once before new ones get 503
    std::chrono::milliseconds proxyTimeout{10000};   // for a whole fetch, then 504
    int jpegDecodes = 4;                             // uploads checked at once before new ones get 503
    std::size_t jpegScans = 100;                     // scans of a picture before it is refused
    std::chrono::milliseconds jpegDecodeTime{2000};  // to decode one picture, then it is refused
    std::optional<std::chrono::system_clock::time_point> fixedNow;
    // Clients that may read /metrics; by default the host itself.
    AddressList metricsAllow = *AddressList::parse("127.0.0.1,::1");
    LogLevel logLevel = LogLevel::info;
};

struct ConfigResult {
    std::optional<Config> config;
    std::string error;
};

// Command-line options override the settings file; both use the same keys.
ConfigResult configFromCommandLine(int argc, const char* const* argv);
ConfigResult configFromSettings(const Settings& settings);
std::string usageText();

}  // namespace zdv::server
