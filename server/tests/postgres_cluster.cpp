/*
 * Runs a private PostgreSQL server through its command-line tools and talks to it over libpq, with
 * a new connection for each call. start() clears the folder, creates the cluster and returns an
 * object that owns it; attach() only checks that one answers and leaves stopping it to others.
 * Data, logs and socket all lie in the one folder, so its path is enough for stopAt() to end a
 * cluster and for uri() to reach it.
 */
#include "postgres_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

extern char** environ;

namespace zdv::server::testing {
namespace {

const std::filesystem::path binaries = "/usr/lib/postgresql/15/bin";
// The user that runs the server when the tests run as root: PostgreSQL refuses to run as root.
constexpr const char* serverUser = "nobody";

// Runs a program, as serverUser when we are root; its output goes to log. The exit status, or -1.
int runTool(const std::vector<std::string>& command, const std::filesystem::path& log) {
    std::vector<std::string> args;
    // The "--" ends runuser's own options, so that those of the command reach the command.
    if (geteuid() == 0) args = {"/usr/sbin/runuser", "-u", serverUser, "--"};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // Taken once args is complete, since growing it could move the strings.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Has to follow the open: standard error becomes a copy of standard output, which by then is
    // the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A tool killed by a signal counts as -1, like one that could not be started.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string tail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Lets a unique_ptr close the connection on every return; libpq wants PQfinish even after a failed
// connect.
struct Closer {
    void operator()(PGconn* c) const { PQfinish(c); }
};

}  // namespace

std::unique_ptr<PostgresCluster> PostgresCluster::start(const std::filesystem::path& folder, bool durable,
                                                        std::string& error) {
    if (!std::filesystem::exists(binaries / "initdb") || !std::filesystem::exists(binaries / "pg_ctl")) {
        error = "PostgreSQL 15 is not installed (no " + (binaries / "initdb").string() +
                "): scripts/install-deps.sh installs postgresql-15";
        return nullptr;
    }
    // initdb refuses a data folder that is not empty, so an earlier cluster is stopped and removed
    // first.
    stopAt(folder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return nullptr;
    }
    if (geteuid() == 0) {
        const passwd* user = getpwnam(serverUser);
        // initdb and the server run as this user and create the data folder and the socket in
        // here.
        if (!user || chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = std::string("cannot hand ") + folder.string() + " to the user " + serverUser;
            return nullptr;
        }
    }
    const auto log = folder / "tools.log";
    const auto data = (folder / "data").string();
    // -N skips syncing to disk, and -U names the superuser that uri() connects as.
    if (runTool({(binaries / "initdb").string(), "-N", "-E", "UTF8", "--locale=C", "-A", "trust", "-U", "zdv",
                 "-D", data},
                log) != 0) {
        error = "initdb failed: " + tail(log);
        return nullptr;
    }
    // With no listen address there is no TCP port to clash over: clusters are told apart by their
    // socket folder.
    std::string options = "-k " + folder.string() + " -c listen_addresses= -c max_connections=200";
    if (!durable) options += " -c fsync=off -c full_page_writes=off";
    // The server's own log is written by its user.
    const auto serverLog = folder / "data" / "server.log";
    // -w waits up to 30 s until the server accepts connections, so the caller can connect at once.
    if (runTool({(binaries / "pg_ctl").string(), "-D", data, "-w", "-t", "30", "-l", serverLog.string(), "-o",
                 options, "start"},
                log) != 0) {
        error = "PostgreSQL did not start: " + tail(log) + tail(serverLog);
        return nullptr;
    }
    return std::unique_ptr<PostgresCluster>(new PostgresCluster(folder, true));
}

std::unique_ptr<PostgresCluster> PostgresCluster::attach(const std::filesystem::path& folder,
                                                         std::string& error) {
    // Not owned from the start, so a failed check below does not stop a server that belongs to
    // someone else.
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster(folder, false));
    if (queryNumber(cluster->uri("postgres"), "SELECT 1") != 1) {
        error = "no PostgreSQL answers in " + folder.string() + ": " + tail(folder / "data" / "server.log");
        return nullptr;
    }
    return cluster;
}

void PostgresCluster::stopAt(const std::filesystem::path& folder) {
    std::error_code ec;
    // The immediate mode skips a clean shutdown, as the data is deleted next. The outcome is
    // ignored, so a pid file left by a dead server does not prevent the removal.
    if (std::filesystem::exists(folder / "data" / "postmaster.pid", ec))
        runTool({(binaries / "pg_ctl").string(), "-D", (folder / "data").string(), "-m", "immediate", "-w",
                 "stop"},
                "/dev/null");
    std::filesystem::remove_all(folder, ec);
}

PostgresCluster::~PostgresCluster() {
    if (owned_) stopAt(folder_);
}

std::string PostgresCluster::uri(const std::string& database) const {
    // The host part is empty and given as a parameter instead: libpq takes a value that begins
    // with a slash as a socket folder.
    return "postgresql:///" + database + "?host=" + folder_.string() + "&user=zdv";
}

std::string PostgresCluster::createDatabase(std::string& error) {
    // Unique across the test processes that share the cluster.
    const std::string name = "zdv_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    // The statement needs a connection to a database that exists already; initdb creates
    // "postgres".
    if (!execute(uri("postgres"), "CREATE DATABASE " + name, error)) return {};
    return uri(name);
}

void PostgresCluster::dropDatabase(const std::string& databaseUri) {
    const auto start = databaseUri.find(":///") + 4;
    const std::string name = databaseUri.substr(start, databaseUri.find('?') - start);
    std::string ignored;
    // FORCE ends connections that are still open, which would otherwise make the drop fail.
    execute(uri("postgres"), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", ignored);
}

std::vector<std::string> queryRows(const std::string& uri, const std::string& sql) {
    std::vector<std::string> rows;
    const std::unique_ptr<PGconn, Closer> conn(PQconnectdb(uri.c_str()));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) return rows;
    PGresult* r = PQexec(conn.get(), sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int row = 0; row < PQntuples(r); ++row) {
            std::string line;
            // The values 1 and x give "1|x"; an SQL NULL reads as empty text.
            for (int c = 0; c < PQnfields(r); ++c)
                line += (c ? "|" : "") + std::string(PQgetvalue(r, row, c));
            rows.push_back(std::move(line));
        }
    }
    PQclear(r);
    return rows;
}

long long queryNumber(const std::string& uri, const std::string& sql) {
    const auto rows = queryRows(uri, sql);
    // stoll stops at the first character that is no digit, so "5|x" gives 5. A result of -1 may
    // also be a real value, and text that starts with no number throws.
    return rows.empty() || rows.front().empty() ? -1 : std::stoll(rows.front());
}

bool execute(const std::string& uri, const std::string& sql, std::string& error) {
    const std::unique_ptr<PGconn, Closer> conn(PQconnectdb(uri.c_str()));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        // The connection is null only when libpq could not allocate it; otherwise it carries the
        // message itself.
        error = conn ? PQerrorMessage(conn.get()) : "out of memory";
        return false;
    }
    PGresult* r = PQexec(conn.get(), sql.c_str());
    // PQexec stops at the first statement that fails and returns the last result, so one check
    // covers several statements.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) error = PQerrorMessage(conn.get());
    PQclear(r);
    return ok;
}

}  // namespace zdv::server::testing
