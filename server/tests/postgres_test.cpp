// What only PostgreSQL has: connections that can be lost, and several servers on one database.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "backend.h"
#include "postgres_cluster.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

const char* const form = "application/x-www-form-urlencoded";
const std::string guid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

// Ends every connection the servers hold to the database, as a restart of PostgreSQL would.
void dropConnections(const Store& db) {
    std::string error;
    ASSERT_TRUE(execute(db.uri(),
                        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                        "current_database() AND pid <> pg_backend_pid()",
                        error))
        << error;
}

// The server binary with args; its exit status and all it printed.
std::pair<int, std::string> runServer(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(ZDV_SERVER_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return {-1, {}};
    char buf[512];
    while (const auto n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Postgres, ADatabaseThatCannotBeReachedStopsTheServerWithAMessageWithoutThePassword) {
    const auto [status, out] =
        runServer("--port 0 --database 'postgresql://zdv:geheim-42@127.0.0.1:1/zdv?connect_timeout=2'");
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("cannot connect to PostgreSQL"), std::string::npos) << out;
    EXPECT_EQ(out.find("geheim-42"), std::string::npos) << out;
    const auto [badStatus, badOut] = runServer("--port 0 --database 'host=/tmp password=geheim-42'");
    EXPECT_EQ(badStatus, 2);
    EXPECT_NE(badOut.find("connection URI"), std::string::npos) << badOut;
    EXPECT_EQ(badOut.find("geheim-42"), std::string::npos) << badOut;
}

// Each write that meets the lost connection is refused as a whole; the next one is stored.
TEST(Postgres, ALostConnectionFailsTheRequestThatMetItAndIsOpenedAgain) {
    TempDir dir;
    const Store db(Backend::postgres, dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    const struct {
        const char* path;
        std::string body;
        const char* table;
    } writes[] = {
        {"/app_bi.php", "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=" + guid,
         "stats"},
        {"/content_control_file.php",
         "sendRequest=tip_artikel&titel=Boom&artikel=Op+de+weg&uitgave=13&AppGUID=" + guid, "tips"},
        {"/hier_adverteren.php", "bnaam=Piet&email=piet%40zand.nl&uitgave=13", "enquiries"},
    };
    for (const auto& w : writes) {
        dropConnections(db);
        const auto met = cli.Post(w.path, w.body, form);
        ASSERT_TRUE(met) << w.path;
        EXPECT_EQ(met->status, 503) << w.path;
        EXPECT_EQ(db.countRows(w.table), 0) << w.path;
        const auto next = cli.Post(w.path, w.body, form);
        ASSERT_TRUE(next) << w.path;
        EXPECT_EQ(next->status, 200) << w.path;
        EXPECT_EQ(db.countRows(w.table), 1) << w.path;
    }
    // Reads (the tweet wall): the request that meets a lost reader fails, and the other readers
    // are opened again before they are used.
    ASSERT_EQ(cli.Get("/tweets/wall.php?q=vevuzu&rpp=50")->status, 200);
    dropConnections(db);
    int refused = 0, served = 0;
    for (int i = 0; i < 10; ++i) {
        const auto res = cli.Get("/tweets/wall.php?q=vevuzu&rpp=50");
        ASSERT_TRUE(res);
        if (res->status == 503) ++refused;
        if (res->status == 200) ++served;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(refused + served, 10);
}

// With the database gone for good, every request that needs it is answered 503 at once; the server
// itself goes on answering.
TEST(Postgres, WithoutItsDatabaseTheServerAnswers503) {
    TempDir dir;
    const Store db(Backend::postgres, dir.path());
    ServerProcess server(db);
    auto cli = server.client(5);
    testCluster()->dropDatabase(db.uri());
    for (int i = 0; i < 3; ++i) {
        const auto report =
            cli.Post("/app_bi.php",
                     "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=" + guid, form);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->status, 503);
        EXPECT_EQ(report->get_header_value("Retry-After"), "1");
        const auto wall = cli.Get("/tweets/wall.php?q=vevuzu&rpp=50");
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->status, 503);
    }
    EXPECT_EQ(cli.Get("/health")->status, 200);
}

// Started together on an empty database, both make the schema once; then what one is sent the
// other knows: the photo number, the picture itself and that it came already, the tip that names
// it and that it came already.
TEST(Postgres, ServersOnOneDatabaseShareWhatTheyAreSent) {
    TempDir dir;
    const Store db(Backend::postgres, dir.path() / "a");
    std::unique_ptr<ServerProcess> a, b;
    {
        std::jthread first([&] { a = std::make_unique<ServerProcess>(db); });
        // The other names the database in its settings file.
        std::filesystem::create_directories(dir.path() / "b");
        std::ofstream(dir.path() / "b" / "server.ini")
            << "database=" << db.uri() << "\neditor_password=" << editorPassword << "\n";
        std::jthread second([&] {
            b = std::make_unique<ServerProcess>(
                dir.path() / "b",
                std::vector<std::string>{"--settings", (dir.path() / "b" / "server.ini").string()});
        });
    }
    ASSERT_TRUE(a && b);
    auto one = a->client(), other = b->client();
    const std::string key = registerIllustration(one, "0.77");
    ASSERT_FALSE(key.empty());
    const auto id = other.Post("/content_save.php", "sendRequest=illu_id&tcode=0.77", form);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->body, "illu_id=1&status=ok");
    const std::string photo = encodedJpeg(480, 270);
    ASSERT_EQ(one.Post(uploadTarget("1g", key), photo, "image/jpeg")->status, 200);
    EXPECT_EQ(other.Post(uploadTarget("1g", key), photo, "image/jpeg")->status, 200) << "the same, resent";
    EXPECT_EQ(other.Post(uploadTarget("1g", key), encodedJpeg(100, 100), "image/jpeg")->status, 409);
    other.set_basic_auth("redactie", editorPassword);
    const auto picture = other.Get("/redactie/foto/img_1g_.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, photo);
    const std::string tip = "sendRequest=tip_artikel&titel=T&artikel=A&uitgave=13&illu=1&AppGUID=" + guid;
    EXPECT_EQ(other.Post("/content_control_file.php", tip, form)->status, 200);
    EXPECT_EQ(one.Post("/content_control_file.php", tip, form)->status, 200);
    EXPECT_EQ(db.countRows("tips", "illu = 1"), 1);
}

}  // namespace
}  // namespace zdv::server::testing
