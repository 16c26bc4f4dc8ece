#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zdv::server::testing {

class Store;

// A fresh folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The server binary on a free loopback port, stopped (SIGTERM) when this goes.
class ServerProcess {
  public:
    ServerProcess(const std::filesystem::path& data, std::vector<std::string> options = {},
                  std::string binary = ZDV_SERVER_BINARY);
    // A server that keeps its data in store.
    explicit ServerProcess(const Store& store, std::vector<std::string> options = {},
                           std::string binary = ZDV_SERVER_BINARY);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // A client that never waits long.
    httplib::Client client(int readTimeoutSeconds = 10) const;
    void stop();
    // Ends the server at once, as a crash or a power cut would.
    void kill();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The editors' page password of the tests, and the options that start a server with it.
inline constexpr const char* editorPassword = "zeewind-42";
std::vector<std::string> withEditorPassword(const std::filesystem::path& folder);

// Registers an illustration under tcode as the app does; the key its uploads must carry, empty when
// the registration was refused.
std::string registerIllustration(httplib::Client& cli, const std::string& tcode);
// The address of an upload: r is the number with k or g.
std::string uploadTarget(const std::string& r, const std::string& key);

// How the uploads of a burst were answered: 415, 503 with Retry-After, anything else.
struct UploadBurst {
    int refused = 0, later = 0, other = 0;
};
// Sends bytes as the large picture of illustrations 1, 2, ... (keys in that order), all at once.
UploadBurst uploadAtOnce(const ServerProcess& server, const std::vector<std::string>& keys,
                         const std::string& bytes);

// Bytes that start like a JPEG file, size long.
std::string jpeg(std::size_t size);
// A real JPEG file of that many pixels, a gradient; progressive: in the ten scans of the usual
// progression.
std::string encodedJpeg(unsigned width, unsigned height, bool progressive = false);
// The JPEG with its smallest scan sent again copies times before its end.
std::string withScansRepeated(std::string jpeg, std::size_t copies);

// The rows of a query on the server's SQLite file, each row's columns joined by "|".
std::vector<std::string> sqliteRows(const std::filesystem::path& data, const std::string& sql);
// Rows of a table in the server's database, read directly from the file.
long long countRows(const std::filesystem::path& data, const std::string& table,
                    const std::string& where = "1");

}  // namespace zdv::server::testing
