/*
 * Builds the server's configuration from the command line and an optional settings file.
 * configFromCommandLine turns the flags into key and value pairs, loads the file they may name,
 * merges the two and hands the result to configFromSettings, which checks the values and converts
 * them to their types. Both return either a configuration or a message for the operator, and stop
 * at the first thing that is wrong. The table of options drives both the reading of flags and the
 * first half of the usage text.
 */
#include "config.h"

#include <arpa/inet.h>

#include <array>
#include <ctime>
#include <filesystem>

#include "text.h"

namespace zdv::server {
namespace {

// Ties a flag to the settings key it fills. The two need not be spelled alike: --version-text
// fills the key version.
struct Option {
    std::string_view flag;
    std::string_view key;
    std::string_view help;
};

// An entry here is enough for a flag to be accepted and listed in the usage text, but its value
// has an effect only where the key is read. Keys without an entry, such as editor_password or
// threads, can be set only in the settings file.
constexpr std::array options{
    Option{"--port", "port", "TCP port on 127.0.0.1 (default 8470, 0 picks a free one)"},
    Option{"--data", "data", "folder for the SQLite database and uploads (required without --database)"},
    Option{"--database", "database", "PostgreSQL connection URI (postgresql:///zdv?host=/run/postgresql)"},
    Option{"--settings", "settings", "key=value settings file"},
    Option{"--content", "content",
           "sample content folder (default: share/zandvoeter-server/content beside the program's bin)"},
    Option{"--base-url", "base_url", "public address written into replies (default http://127.0.0.1:PORT/)"},
    Option{"--role", "role", "primary or fallback, reported by /health"},
    Option{"--version-text", "version", "version text of the edition file (default V1.4)"},
    Option{"--fail-edition", "fail_edition", "none, 500, broken or hang"},
    Option{"--fail-feed", "fail_feed", "none, 500, broken or hang"},
    Option{"--fail-feed-category", "fail_feed_category", "only this feed category (ALL: the all-feed)"},
    Option{"--delay-ms", "delay_ms", "delay before every reply except /health"},
    Option{"--trusted-proxies", "trusted_proxies", "front ends whose PROXY protocol line names the client"},
    Option{"--now", "now", "fixed local time YYYY-MM-DDTHH:MM:SS instead of the clock"},
};

std::optional<Fault> parseFault(std::string_view text) {
    // Empty text counts as none. An unknown word gives nullopt, which configFromSettings reports
    // rather than running without the fault that was asked for.
    if (text.empty() || text == "none") return Fault::none;
    if (text == "500") return Fault::http500;
    if (text == "broken") return Fault::brokenXml;
    if (text == "hang") return Fault::hang;
    return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> parseLocalTime(const std::string& text) {
    std::tm tm{};
    int year = 0, month = 0;
    // All six fields are needed, so a date without a time is refused. Year and month go to
    // variables of their own because tm counts them differently.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return std::nullopt;
    // The clock counts nanoseconds: years far from now do not fit it.
    if (year < 1970 || year > 2200 || month < 1 || month > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 ||
        tm.tm_sec > 60)
        return std::nullopt;
    // tm counts years from 1900 and months from 0: June 2014 is 114 and 5. The ranges are checked
    // before this because mktime carries fields over instead of refusing them, so month 13 would
    // become January of the next year.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    // -1 lets the C library find out whether summer time applies at that date. With 0, a summer
    // moment would be read as standard time and come out an hour late.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

bool isIpAddress(const std::string& text) {
    std::array<unsigned char, 16> out{};
    return inet_pton(AF_INET, text.c_str(), out.data()) == 1 ||
           inet_pton(AF_INET6, text.c_str(), out.data()) == 1;
}

// PREFIX/bin/zandvoeter-server serves PREFIX/share/zandvoeter-server/content; the build tree has the
// same layout, its share folder linking to the source's content.
std::string defaultContentDir() {
    // With the program at /opt/zdv/bin/zandvoeter-server, the two parent_path calls lead to
    // /opt/zdv and the result lies under /opt/zdv/share. If the link cannot be read, the error
    // code keeps this from throwing and the path becomes relative to the working directory.
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto share = ec ? std::filesystem::path("share") : program.parent_path().parent_path() / "share";
    return (share / "zandvoeter-server" / "content").string();
}

// Gives the fallback for a key that is not set, and nullopt only for one that is set to something
// other than a number from min to max, both included. So a caller can treat nullopt as the
// operator's mistake. The fallback itself is not checked against the range.
std::optional<long long> numberSetting(const Settings& s, std::string_view key, long long fallback,
                                       long long min, long long max) {
    const auto text = s.find(key);
    if (!text) return fallback;
    const auto value = parseInteger(*text);
    if (!value || *value < min || *value > max) return std::nullopt;
    return value;
}

}  // namespace

std::string usageText() {
    std::string text = "usage: zandvoeter-server --data DIR | --database URI [options]\n";
    for (const auto& option : options) {
        text += "  " + std::string(option.flag) + " VALUE\n      " + std::string(option.help) + "\n";
    }
    // Written by hand, defaults included: a new file key, or another fallback in
    // configFromSettings, has to be changed here too.
    text +=
        "Settings file keys: the option names without dashes (port, data, base_url, ...), and\n"
        "  editor_password, weather_key, proxy_allow (comma separated host[:port]), edition,\n"
        "  statement_period (dag or week), hang_seconds, head_timeout_ms (default 10000),\n"
        "  threads (default 64), write_queue (writes waiting for the disk, default 4096),\n"
        "  proxy_fetches (image fetches at once, default 32), proxy_timeout_ms (per fetch, default 10000),\n"
        "  metrics_allow (addresses and networks that may read /metrics, default 127.0.0.1,::1),\n"
        "  log_level (info: every answer, warning: answers from 400, error: answers from 500),\n"
        "  trusted_proxies (comma separated IP addresses of front ends that send the PROXY protocol),\n"
        "  jpeg_decodes (uploads checked at once, default 4), jpeg_scans (scans a picture may have,\n"
        "  default 100), jpeg_decode_ms (to decode one upload, default 2000).\n";
    return text;
}

// Checks the settings one after another and returns at the first bad one, so the caller never gets
// a half-filled configuration. The ranges given to numberSetting also make the casts below
// lossless: a port of at most 65535 fits an int.
ConfigResult configFromSettings(const Settings& s) {
    Config c;
    const auto port = numberSetting(s, "port", 8470, 0, 65535);
    if (!port) return {std::nullopt, "port must be a number from 0 to 65535"};
    c.port = static_cast<int>(*port);
    c.dataDir = s.get("data");
    c.database = s.get("database");
    if (c.dataDir.empty() && c.database.empty())
        return {std::nullopt, "a data folder is required (--data DIR), or a database (--database URI)"};
    // A database that is not empty makes openDatabase choose PostgreSQL, even when a data folder
    // is given as well. A file path put here by mistake is therefore refused at once.
    if (!c.database.empty() && !c.database.starts_with("postgresql://") &&
        !c.database.starts_with("postgres://"))
        return {std::nullopt, "database must be a connection URI that starts with postgresql://"};
    // The default is worked out even when content is set, as it is an argument of the call.
    c.contentDir = s.get("content", defaultContentDir());
    c.baseUrl = s.get("base_url");
    if (!c.baseUrl.empty() && c.baseUrl.back() != '/') c.baseUrl += '/';
    if (!c.baseUrl.empty() && !c.baseUrl.starts_with("http://") && !c.baseUrl.starts_with("https://"))
        return {std::nullopt, "base_url must start with http:// or https://"};
    c.role = s.get("role", "primary");
    if (c.role != "primary" && c.role != "fallback")
        return {std::nullopt, "role must be primary or fallback"};
    const auto edition = numberSetting(s, "edition", 13, 1, 9999);
    if (!edition) return {std::nullopt, "edition must be a number"};
    c.edition = static_cast<int>(*edition);
    c.versionText = s.get("version", "V1.4");
    c.statementPeriod = s.get("statement_period");
    c.editorPassword = s.get("editor_password");
    c.weatherKey = s.get("weather_key");
    for (const auto& host : split(s.get("proxy_allow"), ',')) {
        // Host names do not depend on case, so they are kept in lower case: " Example.org:8080" is
        // stored as "example.org:8080". Blank entries, as after a trailing comma, are dropped.
        if (auto h = toLower(trim(host)); !h.empty()) c.proxyAllow.push_back(std::move(h));
    }
    for (const auto& address : split(s.get("trusted_proxies"), ',')) {
        const auto a = trim(address);
        if (a.empty()) continue;
        // One bad entry refuses the whole configuration; leaving it out would start the server
        // with a front end missing from the list.
        if (!isIpAddress(a)) return {std::nullopt, "trusted_proxies takes IP addresses, comma separated"};
        c.trustedProxies.push_back(a);
    }
    // Both are read before the test because they share one message.
    const auto editionFault = parseFault(s.get("fail_edition"));
    const auto feedFault = parseFault(s.get("fail_feed"));
    if (!editionFault || !feedFault)
        return {std::nullopt, "fail_edition and fail_feed take none, 500, broken or hang"};
    c.editionFault = *editionFault;
    c.feedFault = *feedFault;
    c.feedFaultCategory = s.get("fail_feed_category");
    const auto delay = numberSetting(s, "delay_ms", 0, 0, 600000);
    if (!delay) return {std::nullopt, "delay_ms must be a number from 0 to 600000"};
    c.delay = std::chrono::milliseconds(*delay);
    const auto hang = numberSetting(s, "hang_seconds", 300, 1, 3600);
    if (!hang) return {std::nullopt, "hang_seconds must be a number from 1 to 3600"};
    c.hangLimit = std::chrono::seconds(*hang);
    const auto headTimeout = numberSetting(s, "head_timeout_ms", 10000, 50, 600000);
    if (!headTimeout) return {std::nullopt, "head_timeout_ms must be a number from 50 to 600000"};
    c.headTimeout = std::chrono::milliseconds(*headTimeout);
    const auto threads = numberSetting(s, "threads", 64, 2, 1024);
    if (!threads) return {std::nullopt, "threads must be a number from 2 to 1024"};
    c.threads = static_cast<int>(*threads);
    // The lower limit of 1 matters for the cast to an unsigned type as well: -1 would turn into a
    // huge queue.
    const auto writeQueue = numberSetting(s, "write_queue", 4096, 1, 1000000);
    if (!writeQueue) return {std::nullopt, "write_queue must be a number from 1 to 1000000"};
    c.writeQueue = static_cast<std::size_t>(*writeQueue);
    const auto proxyFetches = numberSetting(s, "proxy_fetches", 32, 1, 10000);
    if (!proxyFetches) return {std::nullopt, "proxy_fetches must be a number from 1 to 10000"};
    c.proxyFetches = static_cast<std::size_t>(*proxyFetches);
    const auto proxyTimeout = numberSetting(s, "proxy_timeout_ms", 10000, 50, 600000);
    if (!proxyTimeout) return {std::nullopt, "proxy_timeout_ms must be a number from 50 to 600000"};
    c.proxyTimeout = std::chrono::milliseconds(*proxyTimeout);
    // find instead of get tells a key that is not set from an empty one. Without the key, the list
    // that Config starts with stays. With an empty value the list holds no networks, and
    // serveMetrics answers 403 to everyone.
    if (const auto allow = s.find("metrics_allow")) {
        auto list = AddressList::parse(*allow);
        if (!list)
            return {std::nullopt, "metrics_allow takes addresses and networks (10.0.0.0/8), comma separated"};
        c.metricsAllow = std::move(*list);
    }
    const std::string level = s.get("log_level", "info");
    if (level == "info")
        c.logLevel = LogLevel::info;
    else if (level == "warning")
        c.logLevel = LogLevel::warning;
    else if (level == "error")
        c.logLevel = LogLevel::error;
    else
        return {std::nullopt, "log_level takes info, warning or error"};
    const auto jpegDecodes = numberSetting(s, "jpeg_decodes", 4, 1, 256);
    if (!jpegDecodes) return {std::nullopt, "jpeg_decodes must be a number from 1 to 256"};
    c.jpegDecodes = static_cast<int>(*jpegDecodes);
    const auto jpegScans = numberSetting(s, "jpeg_scans", 100, 1, 10000);
    if (!jpegScans) return {std::nullopt, "jpeg_scans must be a number from 1 to 10000"};
    c.jpegScans = static_cast<std::size_t>(*jpegScans);
    // Zero is accepted here, unlike for head_timeout_ms and proxy_timeout_ms, which start at 50.
    const auto jpegTime = numberSetting(s, "jpeg_decode_ms", 2000, 0, 600000);
    if (!jpegTime) return {std::nullopt, "jpeg_decode_ms must be a number from 0 to 600000"};
    c.jpegDecodeTime = std::chrono::milliseconds(*jpegTime);
    if (const auto now = s.find("now"); now && !now->empty()) {
        c.fixedNow = parseLocalTime(*now);
        // An empty fixedNow means the wall clock, so without this test a mistyped moment would go
        // unnoticed and the run would not be reproducible.
        if (!c.fixedNow) return {std::nullopt, "now must read YYYY-MM-DDTHH:MM:SS"};
    }
    return {std::move(c), {}};
}

ConfigResult configFromCommandLine(int argc, const char* const* argv) {
    Settings fromArgs;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            value = std::string(arg.substr(eq + 1));
            arg = arg.substr(0, eq);
        } else if (i + 1 < argc) {
            // The next argument is taken as it is and skipped by the loop, so a value may itself
            // hold a '=' or begin with dashes.
            value = argv[++i];
        } else {
            // Flags are looked up only after this, so a lone --help also ends here and gets the
            // usage text.
            return {std::nullopt, "option " + std::string(arg) + " needs a value\n" + usageText()};
        }
        bool known = false;
        for (const auto& option : options) {
            if (option.flag == arg) {
                fromArgs.set(std::string(option.key), value);
                known = true;
            }
        }
        if (!known) return {std::nullopt, "unknown option " + std::string(arg) + "\n" + usageText()};
    }
    Settings merged;
    // Only the command line can name a settings file: a settings key inside the file is not
    // followed, so files cannot include one another.
    if (const auto file = fromArgs.find("settings")) {
        auto loaded = Settings::load(*file);
        if (!loaded) return {std::nullopt, "cannot read settings file " + *file};
        merged = std::move(*loaded);
    }
    // The command line is merged after the file is loaded, and the checks run once on the result.
    // A required value such as the data folder may thus come from either.
    merged.mergeFrom(fromArgs);
    return configFromSettings(merged);
}

}  // namespace zdv::server
