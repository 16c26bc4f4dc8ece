/*
 * Starts a real server as a child process for the tests, and supplies the requests, pictures and
 * database queries they use around it. The constructor returns only once the server has reported
 * its port and answered a health request, so a test can send requests straight away. The process
 * id is the state that start, stop and kill share: it is -1 once the child has been reaped, which
 * makes further calls do nothing. The query helpers read the SQLite file directly rather than
 * through the server, so they show what was really stored.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
// After <cstdio>: the JPEG library needs FILE declared.
#include <jpeglib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace zdv::server::testing {

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("zdv-server-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

// The error_code form keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Port 0 lets the system pick a free port, so several servers can run side by side; the real
// number is read back from the child's output. One deadline of 15 seconds covers both that line
// and the health check. Failure is reported by throwing.
ServerProcess::ServerProcess(const std::filesystem::path& data, std::vector<std::string> options,
                             std::string binary) {
    // Has to come before the spawn, because the child gets its copy of the environment there.
    setenv("TZ", "UTC", 1);  // dates in replies are local time
    std::vector<std::string> args{std::move(binary), "--port", "0", "--data", data.string()};
    args.insert(args.end(), options.begin(), options.end());
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end, or read would not report end of file when the child
    // exits early.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start the server");
    }
    // First line: "zandvoeter-server listening on http://127.0.0.1:PORT/".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        // Waiting in slices of 200 ms lets the loop look at the deadline even when the child
        // prints nothing.
        if (poll(&fd, 1, 200) <= 0) continue;
        char buffer[256];
        const auto n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // The last colon is the one before the port, and stoi stops at the slash: ":40123/" gives
    // 40123.
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) {
        // A constructor that throws gets no destructor call, so the child has to be ended here.
        stop();
        throw std::runtime_error("server did not start: " + line);
    }
    port_ = std::stoi(line.substr(colon + 1));
    auto cli = client(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto res = cli.Get("/health"); res && res->status == 200) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    throw std::runtime_error("server not healthy");
}

ServerProcess::~ServerProcess() {
    stop();
}

// Asks the child to end and polls for up to 100 * 50 ms = 5 seconds, then forces it. Waiting on
// the child also reaps it, so no zombie stays behind. Clearing the id afterwards keeps a later
// call from signalling an unrelated process that was given the same number.
void ServerProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Ends the child at once with no chance to finish its work, as in a crash, and returns only when
// it is gone. The destructor then has nothing left to stop.
void ServerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

httplib::Client ServerProcess::client(int readTimeoutSeconds) const {
    httplib::Client cli("127.0.0.1", port_);
    cli.set_connection_timeout(2, 0);
    cli.set_read_timeout(readTimeoutSeconds, 0);
    cli.set_write_timeout(5, 0);
    return cli;
}

// The temporary stream is closed at the end of its statement, so the settings file is complete
// before the options that name it are returned.
std::vector<std::string> withEditorPassword(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto settings = folder / "server.ini";
    std::ofstream(settings) << "editor_password=" << editorPassword << "\n";
    return {"--settings", settings.string()};
}

// The reply is itself form-encoded, and the upload key is taken from it. An empty string means
// that the request failed or the reply held no key. The tcode goes into the body unescaped, so it
// must need no encoding.
std::string registerIllustration(httplib::Client& cli, const std::string& tcode) {
    const auto res = cli.Post("/content_save.php",
                              "sendRequest=illu_basis&beschrijving=Tip+de+redactie&b_url=&gebruiker=0&"
                              "partner=13&uitgave=13&tcode=" +
                                  tcode,
                              "application/x-www-form-urlencoded");
    if (!res || res->status != 200) return {};
    httplib::Params fields;
    httplib::detail::parse_query_text(res->body, fields);
    const auto key = fields.find("upload_key");
    return key == fields.end() ? std::string() : key->second;
}

std::string uploadTarget(const std::string& r, const std::string& key) {
    return "/saveImage.php?r=" + r + "&upload_key=" + key;
}

// Key i is sent with r set to i + 1 and a "g", so keys[0] goes with "1g": the order of the keys
// matters. A 503 counts as later only with Retry-After set to 1; anything else, success and a lost
// connection included, counts as other. The inner block joins all senders before the counters are
// read.
UploadBurst uploadAtOnce(const ServerProcess& server, const std::vector<std::string>& keys,
                         const std::string& bytes) {
    std::atomic<int> refused{0}, later{0}, other{0};
    {
        std::vector<std::jthread> senders;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            senders.emplace_back([&, i] {
                auto cli = server.client(120);
                const auto res = cli.Post(uploadTarget(std::to_string(i + 1) + "g", keys[i]), bytes,
                                          "application/octet-stream");
                if (res && res->status == 415)
                    ++refused;
                else if (res && res->status == 503 && res->get_header_value("Retry-After") == "1")
                    ++later;
                else
                    ++other;
            });
        }
    }
    return {refused, later, other};
}

// Only the opening bytes are those of a JPEG; the rest is filler that does not decode. The size
// must be at least 3.
std::string jpeg(std::size_t size) {
    std::string bytes(size, '\x11');
    bytes[0] = '\xFF';
    bytes[1] = '\xD8';
    bytes[2] = '\xFF';
    return bytes;
}

// Makes a picture that really decodes, with a colour gradient that wraps every 256 pixels: column
// 300 gets red 44.
std::string encodedJpeg(unsigned width, unsigned height, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and may replace it while it grows, so the pointer
    // and size are final only after jpeg_finish_compress. Freeing the buffer is left to the
    // caller.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < height) {
        for (unsigned x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x);
            row[x * 3 + 1] = static_cast<unsigned char>(info.next_scanline);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// Makes a JPEG with many scans while adding few bytes, by repeating its shortest scan. The
// original stays in place, so that scan occurs copies + 1 times. Without a scan or an end marker
// after the last one, the input comes back unchanged.
std::string withScansRepeated(std::string jpeg, std::size_t copies) {
    // The scans: from each start-of-scan marker to the next one, or to the end-of-image marker.
    std::vector<std::size_t> starts;
    for (auto at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        starts.push_back(at);
    const auto end = jpeg.rfind("\xFF\xD9");
    if (starts.empty() || end == std::string::npos || end < starts.back()) return jpeg;
    // With the end marker as a last entry, scan i runs from starts[i] to starts[i + 1]. For starts
    // 600, 900 and 950 and an end at 1200 the lengths are 300, 50 and 250, so scan 1 is chosen and
    // ten copies add 500 bytes.
    starts.push_back(end);
    std::size_t smallest = 0;
    for (std::size_t i = 1; i + 1 < starts.size(); ++i)
        if (starts[i + 1] - starts[i] < starts[smallest + 1] - starts[smallest]) smallest = i;
    const std::string scan = jpeg.substr(starts[smallest], starts[smallest + 1] - starts[smallest]);
    std::string repeated;
    repeated.reserve(scan.size() * copies);
    for (std::size_t i = 0; i < copies; ++i) repeated += scan;
    // The copies go in front of the end marker, since a decoder stops reading there.
    jpeg.insert(end, repeated);
    return jpeg;
}

// Gives one string per row with the columns joined by "|"; NULL and empty text look the same.
// Opening read-only means that a missing file is not created. A failed open or a faulty query
// gives an empty list, just like a query without matches.
std::vector<std::string> sqliteRows(const std::filesystem::path& data, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    const auto file = data / "zandvoeter.sqlite";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string line;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    line += (c ? "|" : "") + std::string(text ? text : "");
                }
                rows.push_back(std::move(line));
            }
        }
        sqlite3_finalize(stmt);
    }
    // Needed even after a failed open, which can still leave a handle to release.
    sqlite3_close(db);
    return rows;
}

// COUNT(*) gives a row even when nothing matches, so an empty result means that the query failed:
// -1, as distinct from 0.
long long countRows(const std::filesystem::path& data, const std::string& table, const std::string& where) {
    // Test-only: table and condition are literals of the tests.
    const auto rows = sqliteRows(data, "SELECT COUNT(*) FROM " + table + " WHERE " + where);
    return rows.empty() ? -1 : std::stoll(rows.front());
}

}  // namespace zdv::server::testing
