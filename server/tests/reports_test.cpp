// What the app sends: accepted and kept across a restart, or refused without a trace.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "backend.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

const char* const guid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const std::string common = std::string("uitgave=13&platform=and&medium=SP&AppGUID=") + guid;

struct Post {
    const char* path;
    std::string body;
    const char* table;
};

const std::vector<Post> accepted{
    {"/app_bi.php", "sendRequest=categorie&categorie=7&" + common, "stats"},
    {"/app_bi.php", "sendRequest=advertentie&advertentie=201&tijd=3&" + common, "stats"},
    {"/app_bi.php", "sendRequest=aanbiedingen&tijd=13&" + common, "stats"},
    {"/app_bi.php", "sendRequest=sluiten&tijd=90&" + common, "stats"},
    {"/app_bi.php",
     "sendRequest=sluiten2&tijd=5&platform=ios&uitgave=13&medium=SP&AppGUID=" + std::string(guid), "stats"},
    {"/content_control_file.php",
     std::string(
         "sendRequest=tip_artikel&titel=Gat+in+de+weg&artikel=Bij+de+vuurtoren.&uitgave=13&AppGUID=") +
         guid,
     "tips"},
    {"/content_control_file.php",
     std::string("sendRequest=tip_artikel&titel=T&artikel=A&uitgave=13&tipnaam=Jan&tipemail=jan%40vevuzu.nl&"
                 "AppGUID=") +
         guid,
     "tips"},
    {"/tipderedactie.php", "titel=Gat+in+de+weg&uitgave=13", "tip_alerts"},
    {"/hier_adverteren.php", "bnaam=Piet&naam=&tel=06+123&email=piet%40zand.nl&uitgave=13", "enquiries"},
    {"/content_save.php",
     "sendRequest=illu_basis&tcode=0.4242&beschrijving=Tip+de+redactie&b_url=&gebruiker=0&partner=13&uitgave="
     "13",
     "illustrations"},
};

const std::vector<Post> refused{
    {"/app_bi.php", "sendRequest=iets&tijd=1&" + common, "stats"},
    {"/app_bi.php", "sendRequest=categorie&" + common, "stats"},
    {"/app_bi.php", "sendRequest=sluiten&tijd=-4&" + common, "stats"},
    {"/app_bi.php", "sendRequest=sluiten&tijd=4&uitgave=13&platform=win&medium=SP&AppGUID=x", "stats"},
    {"/app_bi.php",
     "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=%27%3B+DROP+TABLE+stats", "stats"},
    {"/app_bi.php", "sendRequest=sluiten&tijd=4&" + common + "&pad=" + std::string(300 * 1024, 'x'), "stats"},
    {"/content_control_file.php",
     std::string("sendRequest=tip_artikel&titel=&artikel=A&uitgave=13&AppGUID=") + guid, "tips"},
    {"/content_control_file.php",
     std::string("sendRequest=tip_artikel&titel=T&artikel=A&uitgave=13&tipemail=geen-adres&AppGUID=") + guid,
     "tips"},
    {"/content_control_file.php",
     std::string("sendRequest=tip_artikel&titel=T&artikel=A&uitgave=13&illu=999&AppGUID=") + guid, "tips"},
    {"/tipderedactie.php", "uitgave=13", "tip_alerts"},
    {"/hier_adverteren.php", "bnaam=&email=piet%40zand.nl&uitgave=13", "enquiries"},
    {"/hier_adverteren.php", "bnaam=Piet&email=piet%40zand&uitgave=13", "enquiries"},
    {"/content_save.php", "sendRequest=illu_url&illu_id=999&smallpic=a&largepic=b", "illustrations"},
};

class Reports : public BackendTest {};
class Uploads : public BackendTest {};
class Editors : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, Reports, bothBackends, backendName);
INSTANTIATE_TEST_SUITE_P(Both, Uploads, bothBackends, backendName);
INSTANTIATE_TEST_SUITE_P(Both, Editors, bothBackends, backendName);

TEST_P(Reports, AcceptedReportsAreKeptAcrossARestart) {
    TempDir dir;
    const auto& db = store(dir.path());
    {
        ServerProcess server(db);
        auto cli = server.client();
        for (const auto& post : accepted) {
            const auto res = cli.Post(post.path, post.body, "application/x-www-form-urlencoded");
            ASSERT_TRUE(res) << post.path;
            EXPECT_EQ(res->status, 200) << post.path << " " << post.body << " -> " << res->body;
            EXPECT_EQ(res->body, "status=ok");
        }
    }
    ServerProcess again(db);
    for (const char* table : {"stats", "tips", "tip_alerts", "enquiries", "illustrations"}) {
        const auto expected = std::count_if(accepted.begin(), accepted.end(),
                                            [&](const Post& p) { return std::string(p.table) == table; });
        EXPECT_EQ(db.countRows(table), expected) << table;
    }
    EXPECT_EQ(db.countRows("stats",
                           "kind = 'categorie' AND categorie = 7 AND app_guid = '" + std::string(guid) + "'"),
              1);
    EXPECT_EQ(db.countRows("tips", "tipemail = 'jan@vevuzu.nl'"), 1);
}

// Clients that post reports as fast as they are answered; counts what each answer was.
struct Flood {
    std::atomic<int> acknowledged{0}, busy{0}, other{0};

    void run(const ServerProcess& server, int clients, int each) {
        std::vector<std::jthread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&] {
                auto cli = server.client(5);
                for (int i = 0; i < each; ++i) {
                    const auto res = cli.Post("/app_bi.php", "sendRequest=sluiten&tijd=4&" + common,
                                              "application/x-www-form-urlencoded");
                    if (res && res->status == 200 && res->body == "status=ok")
                        ++acknowledged;
                    else if (res && res->status == 503)
                        ++busy;
                    else
                        ++other;
                    if (!res) return;  // the server is gone
                }
            });
        }
    }
};

TEST_P(Reports, AFullWriteQueueIsAnswered503AndOnlyAcknowledgedReportsAreStored) {
    TempDir dir;
    const auto settings = dir.path() / "server.ini";
    std::ofstream(settings) << "write_queue=1\n";
    const auto& db = store(dir.path() / "data");
    ServerProcess server(db, {"--settings", settings.string()});
    Flood flood;
    flood.run(server, 24, 40);
    EXPECT_GT(flood.acknowledged, 0);
    EXPECT_GT(flood.busy, 0);
    EXPECT_EQ(flood.other, 0);
    server.stop();
    EXPECT_EQ(db.countRows("stats"), flood.acknowledged);
}

TEST_P(Reports, EveryAcknowledgedReportSurvivesAKillDuringTheLoad) {
    TempDir dir;
    const auto& db = store(dir.path());
    Flood flood;
    {
        ServerProcess server(db);
        std::jthread load([&] { flood.run(server, 16, 100000); });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (flood.acknowledged < 500 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.kill();
    }
    ServerProcess again(db);
    again.stop();
    // Reports committed but not yet answered may be there too; none answered may be missing.
    EXPECT_GE(db.countRows("stats"), flood.acknowledged);
    EXPECT_GE(flood.acknowledged, 500);
}

TEST_P(Reports, MalformedOrOversizedRequestsAreRefusedAndChangeNothing) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    for (const auto& post : refused) {
        const auto before = db.countRows(post.table);
        const auto res = cli.Post(post.path, post.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << post.path;
        EXPECT_GE(res->status, 400) << post.path << " " << post.body.substr(0, 120);
        EXPECT_LT(res->status, 500) << post.path;
        EXPECT_EQ(db.countRows(post.table), before) << post.path;
    }
    const auto json = cli.Post("/app_bi.php", "{\"sendRequest\":\"sluiten\"}", "application/json");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->status, 415);
    EXPECT_EQ(db.countRows("stats"), 0);
}

TEST_P(Uploads, PhotoChainRegistersUploadsAndServesThePictures) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    const auto form = "application/x-www-form-urlencoded";
    ASSERT_EQ(cli.Post("/content_save.php",
                       "sendRequest=illu_basis&tcode=0.5&beschrijving=Tip+de+redactie&b_url=&gebruiker=0&"
                       "partner=13&uitgave=13",
                       form)
                  ->status,
              200);
    const auto id = cli.Post("/content_save.php", "sendRequest=illu_id&tcode=0.5&gebruiker=0", form);
    ASSERT_TRUE(id);
    ASSERT_EQ(id->body.substr(0, 9), "illu_id=1");
    const std::string base = server.base();
    EXPECT_EQ(cli.Post("/content_save.php",
                       "sendRequest=illu_url&illu_id=1&smallpic=" + base +
                           "cnt/ill/img_1k_.jpg&largepic=" + base + "cnt/ill/img_1g_.jpg",
                       form)
                  ->status,
              200);
    EXPECT_EQ(cli.Post("/saveImage.php?r=1k", jpeg(2000), "application/octet-stream")->status, 200);
    EXPECT_EQ(cli.Post("/saveImage.php?r=1g", jpeg(9000), "application/octet-stream")->status, 200);
    const auto small = cli.Get("/cnt/ill/img_1k_.jpg");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    EXPECT_EQ(small->body, jpeg(2000));
    EXPECT_EQ(db.countRows("uploads"), 2);
    EXPECT_EQ(
        cli.Post("/content_control_file.php",
                 std::string("sendRequest=tip_artikel&titel=T&artikel=A&uitgave=13&illu=1&AppGUID=") + guid,
                 form)
            ->status,
        200);

    const struct {
        std::string r;
        std::string body;
        int status;
    } refusals[] = {
        {"1", jpeg(100), 400},
        {"1x", jpeg(100), 400},
        {"..%2F..%2Fx", jpeg(100), 400},
        {"1k%2F..", jpeg(100), 400},
        {"2k", jpeg(100), 404},
        {"1g", "GIF89a....", 415},
        {"1g", jpeg(5 * 1024 * 1024 + 1), 413},
    };
    for (const auto& r : refusals) {
        const auto res = cli.Post("/saveImage.php?r=" + r.r, r.body, "application/octet-stream");
        ASSERT_TRUE(res) << r.r;
        EXPECT_EQ(res->status, r.status) << r.r;
    }
    EXPECT_EQ(cli.Get("/cnt/ill/img_1g_.jpg")->body, jpeg(9000));
    EXPECT_EQ(cli.Get("/cnt/ill/img_2k_.jpg")->status, 404);
    // Files beside SQLite; in PostgreSQL, where every server on the database finds them.
    std::size_t files = 0;
    std::error_code none;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir.path() / "ill", none))
        ++files;
    EXPECT_EQ(files, GetParam() == Backend::sqlite ? 2u : 0u);
    EXPECT_EQ(db.countRows("uploads", "data IS NOT NULL"), GetParam() == Backend::sqlite ? 0 : 2);
}

TEST_P(Editors, PageNeedsTheConfiguredPasswordAndEscapesWhatItShows) {
    TempDir dir;
    {
        ServerProcess noPassword(store(dir.path() / "a"));
        EXPECT_EQ(noPassword.client().Get("/redactie")->status, 403);
    }
    ServerProcess server(store(dir.path() / "b"), withEditorPassword(dir.path()));
    auto cli = server.client();
    ASSERT_EQ(cli.Post("/content_control_file.php",
                       std::string("sendRequest=tip_artikel&titel=%3Cscript%3Ealert(1)%3C%2Fscript%3E&"
                                   "artikel=A&uitgave=13&AppGUID=") +
                           guid,
                       "application/x-www-form-urlencoded")
                  ->status,
              200);
    ASSERT_EQ(cli.Post("/hier_adverteren.php", "bnaam=%3Cb%3EPiet&email=piet%40zand.nl&uitgave=13",
                       "application/x-www-form-urlencoded")
                  ->status,
              200);
    EXPECT_EQ(cli.Get("/redactie")->status, 401);
    cli.set_basic_auth("redactie", "verkeerd");
    EXPECT_EQ(cli.Get("/redactie")->status, 401);
    cli.set_basic_auth("redactie", editorPassword);
    const auto page = cli.Get("/redactie");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;b&gt;Piet"), std::string::npos);
}

// Each tip shows with its sender as sent and its photo: the small picture, leading to the large one.
TEST_P(Editors, PageShowsATipWithItsSenderAndPhoto) {
    TempDir dir;
    ServerProcess server(store(dir.path() / "data"), withEditorPassword(dir.path()));
    auto cli = server.client();
    const auto form = "application/x-www-form-urlencoded";
    const std::string base = server.base();
    ASSERT_EQ(cli.Post("/content_save.php",
                       "sendRequest=illu_basis&tcode=0.25&beschrijving=Tip+de+redactie&b_url=&gebruiker=0&"
                       "partner=6&uitgave=13",
                       form)
                  ->status,
              200);
    ASSERT_EQ(cli.Post("/saveImage.php?r=1k", jpeg(500), "application/octet-stream")->status, 200);
    ASSERT_EQ(cli.Post("/saveImage.php?r=1g", jpeg(900), "application/octet-stream")->status, 200);
    ASSERT_EQ(cli.Post("/content_control_file.php",
                       std::string("sendRequest=tip_artikel&titel=Boom&artikel=Op+de+weg&uitgave=13&illu=1&"
                                   "tipnaam=Jan+%3Ci%3Ede+Wit&tipemail=jan%40vevuzu.nl&AppGUID=") +
                           guid,
                       form)
                  ->status,
              200);
    ASSERT_EQ(
        cli.Post("/content_control_file.php",
                 std::string("sendRequest=tip_artikel&titel=Zonder&artikel=Niets&uitgave=13&AppGUID=") + guid,
                 form)
            ->status,
        200);
    cli.set_basic_auth("redactie", editorPassword);
    const auto page = cli.Get("/redactie");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& body = page->body;
    EXPECT_NE(
        body.find("<a href=\"" + base + "cnt/ill/img_1g_.jpg\"><img src=\"" + base + "cnt/ill/img_1k_.jpg\""),
        std::string::npos)
        << body;
    EXPECT_NE(body.find("<td>Jan &lt;i&gt;de Wit<br>jan@vevuzu.nl</td>"), std::string::npos) << body;
    EXPECT_NE(body.find("anoniem"), std::string::npos) << "the tip without a name";
    EXPECT_EQ(body.find("<i>"), std::string::npos);
}

}  // namespace
}  // namespace zdv::server::testing
