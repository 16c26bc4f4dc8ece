// What the app sends: accepted and kept across a restart, or refused without a trace.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <ctime>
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
            // A registration's reply carries the key of its uploads as well.
            EXPECT_EQ(res->body.substr(0, 9), "status=ok") << post.path;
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

const auto form = "application/x-www-form-urlencoded";
const std::string registration =
    "sendRequest=illu_basis&beschrijving=Tip+de+redactie&b_url=&gebruiker=0&partner=13&uitgave=13&tcode=";

int upload(httplib::Client& cli, const std::string& r, const std::string& key, const std::string& bytes) {
    const auto res = cli.Post(uploadTarget(r, key), bytes, "application/octet-stream");
    return res ? res->status : -1;
}

TEST_P(Uploads, PhotoChainRegistersUploadsAndKeepsThePicturesPrivate) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db, withEditorPassword(dir.path() / "settings"));
    auto cli = server.client();
    const std::string key = registerIllustration(cli, "0.5");
    ASSERT_EQ(key.size(), 32u);
    // Registered again, as after a lost reply: the same illustration and key, not a second one.
    EXPECT_EQ(registerIllustration(cli, "0.5"), key);
    EXPECT_EQ(db.countRows("illustrations"), 1);
    const auto id = cli.Post("/content_save.php", "sendRequest=illu_id&tcode=0.5&gebruiker=0", form);
    ASSERT_TRUE(id);
    ASSERT_EQ(id->body.substr(0, 9), "illu_id=1");
    const std::string base = server.base();
    const std::string names = "sendRequest=illu_url&illu_id=1&smallpic=" + base +
                              "cnt/ill/img_1k_.jpg&largepic=" + base + "cnt/ill/img_1g_.jpg&upload_key=";
    EXPECT_EQ(cli.Post("/content_save.php", names + key, form)->status, 200);
    const std::string small = encodedJpeg(100, 100);
    EXPECT_EQ(upload(cli, "1k", key, small), 200);
    std::string cut = encodedJpeg(480, 270);
    cut.resize(cut.size() / 2);

    const struct {
        std::string r;
        std::string body;
        int status;
    } refusals[] = {
        {"1", small, 400},
        {"1x", small, 400},
        {"..%2F..%2Fx", small, 400},
        {"1k%2F..", small, 400},
        {"2k", small, 404},
        {"1k", encodedJpeg(480, 270), 409},
        {"1g", "GIF89a....", 415},
        {"1g", jpeg(9000), 415},
        {"1g", cut, 415},
        {"1g", encodedJpeg(4097, 8), 415},
        {"1g", encodedJpeg(8, 4097), 415},
        {"1g", jpeg(5 * 1024 * 1024 + 1), 413},
    };
    for (const auto& r : refusals) EXPECT_EQ(upload(cli, r.r, key, r.body), r.status) << r.r;
    // The body limit itself: exactly 5 MB is read (and then refused only as no picture).
    EXPECT_EQ(upload(cli, "1g", key, jpeg(5 * 1024 * 1024)), 415);
    const std::string large = encodedJpeg(4096, 8);
    EXPECT_EQ(upload(cli, "1g", key, large), 200);
    EXPECT_EQ(upload(cli, "1g", key, encodedJpeg(480, 270)), 409);
    EXPECT_EQ(db.countRows("uploads"), 2);

    // Not public before a tip with it is published; the editors see the first upload of each.
    EXPECT_EQ(cli.Get("/cnt/ill/img_1k_.jpg")->status, 404);
    EXPECT_EQ(cli.Get("/redactie/foto/img_1k_.jpg")->status, 401);
    cli.set_basic_auth("redactie", editorPassword);
    EXPECT_EQ(cli.Get("/redactie/foto/img_1k_.jpg")->body, small);
    EXPECT_EQ(cli.Get("/redactie/foto/img_1g_.jpg")->body, large);
    EXPECT_EQ(cli.Get("/redactie/foto/img_2k_.jpg")->status, 404);
    // Files beside SQLite; in PostgreSQL, where every server on the database finds them.
    std::size_t files = 0;
    std::error_code none;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir.path() / "ill", none))
        ++files;
    EXPECT_EQ(files, GetParam() == Backend::sqlite ? 2u : 0u);
    EXPECT_EQ(db.countRows("uploads", "data IS NOT NULL"), GetParam() == Backend::sqlite ? 0 : 2);
}

// The numbers follow each other: only the app that registered one, and got its key, may send its
// pictures or name them.
TEST_P(Uploads, OnlyTheAppThatRegisteredAPhotoMayUploadIt) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    const std::string reader = registerIllustration(cli, "0.11");
    const std::string stranger = registerIllustration(cli, "0.12");
    ASSERT_FALSE(reader.empty() || stranger.empty());
    ASSERT_NE(reader, stranger);
    std::string nearly = reader;
    nearly.back() = nearly.back() == '0' ? '1' : '0';
    const std::string photo = encodedJpeg(100, 100);
    for (const std::string& key : {std::string(), stranger, nearly, reader + "0", reader.substr(1)}) {
        EXPECT_EQ(upload(cli, "1g", key, photo), 403) << key;
        EXPECT_EQ(cli.Post("/content_save.php",
                           "sendRequest=illu_url&illu_id=1&smallpic=a&largepic=b&upload_key=" + key, form)
                      ->status,
                  key.empty() ? 400 : 403)
            << key;
    }
    const auto plain = cli.Post("/saveImage.php?r=1g", photo, "application/octet-stream");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 403);
    EXPECT_EQ(db.countRows("uploads"), 0);
    EXPECT_EQ(db.countRows("illustrations", "smallpic IS NOT NULL"), 0);
    // The reader's own upload is taken after all that, and the stranger's to its own number.
    EXPECT_EQ(upload(cli, "1g", reader, photo), 200);
    EXPECT_EQ(upload(cli, "2g", stranger, photo), 200);
    EXPECT_EQ(db.countRows("uploads"), 2);
}

// A reply lost on the way back: the app sends the same picture again and is told it is stored, so
// the tip goes on with it; other bytes for the same picture are refused.
TEST_P(Uploads, TheSameBytesSentAgainAreAnsweredAsStoredAndTheTipIsSaved) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    const std::string key = registerIllustration(cli, "0.31");
    const std::string photo = encodedJpeg(480, 270);
    const struct {
        std::string body;
        int status;
    } sent[] = {{photo, 200}, {photo, 200}, {encodedJpeg(480, 271), 409}, {photo, 200}};
    for (const auto& s : sent) {
        const auto res = cli.Post(uploadTarget("1g", key), s.body, "application/octet-stream");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, s.status);
        if (s.status == 200) {
            EXPECT_EQ(res->body, "status=ok");
        }
    }
    EXPECT_EQ(db.countRows("uploads"), 1);
    const std::string tip =
        std::string("sendRequest=tip_artikel&titel=Boom&artikel=Weg&uitgave=13&illu=1&AppGUID=") + guid;
    EXPECT_EQ(cli.Post("/content_control_file.php", tip, form)->status, 200);
    EXPECT_EQ(db.countRows("tips", "illu = 1"), 1);
}

// Damaged large pictures, all at once: a few are decoded and refused, the rest are told to come
// back, and the server goes on taking pictures.
TEST_P(Uploads, ABurstOfDamagedLargePicturesIsRefusedAndTheServerGoesOn) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    constexpr int burst = 64;
    std::vector<std::string> keys;
    auto cli = server.client();
    for (int i = 0; i < burst; ++i) keys.push_back(registerIllustration(cli, "0.9" + std::to_string(i)));
    std::string damaged = encodedJpeg(4096, 4096, true);
    damaged.resize(damaged.size() * 6 / 10);
    const auto answered = uploadAtOnce(server, keys, damaged);
    EXPECT_GT(answered.refused, 0);
    EXPECT_EQ(answered.refused + answered.later, burst);
    EXPECT_EQ(answered.other, 0);
    EXPECT_EQ(db.countRows("uploads"), 0);
    EXPECT_EQ(upload(cli, "1g", keys[0], encodedJpeg(480, 270)), 200) << "every slot given back";
}

// Pictures are taken for 30 minutes after their illustration was registered, up to and including
// the 30:00 itself.
TEST_P(Uploads, PicturesAreTakenOnlySoonAfterTheRegistration) {
    TempDir dir;
    const auto& db = store(dir.path());
    std::vector<std::string> keys;
    {
        ServerProcess server(db, {"--now", "2026-03-02T12:00:00"});
        auto cli = server.client();
        for (const char* guess : {"0.1", "0.2", "0.3"}) keys.push_back(registerIllustration(cli, guess));
        for (const auto& key : keys) ASSERT_FALSE(key.empty());
    }
    const struct {
        const char* now;
        int status;
    } cases[] = {{"2026-03-02T12:29:59", 200}, {"2026-03-02T12:30:00", 200}, {"2026-03-02T12:30:01", 403}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ServerProcess server(db, {"--now", cases[i].now});
        auto cli = server.client();
        EXPECT_EQ(upload(cli, std::to_string(i + 1) + "k", keys[i], encodedJpeg(100, 100)), cases[i].status)
            << cases[i].now;
    }
    EXPECT_EQ(db.countRows("uploads"), 2);
}

// A tip sent again after its reply was lost is kept once; another tip of the same reader is not
// taken for it.
TEST_P(Reports, AResentTipIsAnsweredAsStoredAndKeptOnce) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    ASSERT_EQ(cli.Post("/content_save.php", registration + "0.7", form)->status, 200);
    const std::string tip =
        std::string("sendRequest=tip_artikel&titel=Boom&artikel=Op+de+weg&uitgave=13&AppGUID=") + guid;
    const struct {
        std::string body;
        long long tips;  // stored after it
    } sent[] = {
        {tip, 1},
        {tip, 1},
        {tip + "&illu=0", 1},
        {tip + "&illu=1", 2},
        {tip + "&illu=1", 2},
        {std::string("sendRequest=tip_artikel&titel=Boom&artikel=Op+de+stoep&uitgave=13&AppGUID=") + guid, 3},
        {"sendRequest=tip_artikel&titel=Boom&artikel=Op+de+weg&uitgave=13&AppGUID=1A1B2C3D-4E5F-6071-8293-"
         "A4B5C6D7E8F9",
         4},
    };
    for (const auto& s : sent) {
        const auto res = cli.Post("/content_control_file.php", s.body, form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << s.body;
        EXPECT_EQ(res->body, "status=ok");
        EXPECT_EQ(db.countRows("tips"), s.tips) << s.body;
    }
}

TEST_P(Reports, TheSameTipADayLaterIsANewTip) {
    TempDir dir;
    const auto& db = store(dir.path());
    const std::string tip =
        std::string("sendRequest=tip_artikel&titel=Boom&artikel=Weg&uitgave=13&AppGUID=") + guid;
    for (const char* now : {"2026-03-02T12:00:00", "2026-03-03T11:59:00", "2026-03-03T12:00:01"}) {
        ServerProcess server(db, {"--now", now});
        ASSERT_EQ(server.client().Post("/content_control_file.php", tip, form)->status, 200);
    }
    EXPECT_EQ(db.countRows("tips"), 2);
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
    const std::string base = server.base();
    const std::string key = registerIllustration(cli, "0.25");
    ASSERT_EQ(upload(cli, "1k", key, encodedJpeg(100, 100)), 200);
    ASSERT_EQ(upload(cli, "1g", key, encodedJpeg(480, 270)), 200);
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
    EXPECT_NE(body.find("<a href=\"" + base + "redactie/foto/img_1g_.jpg\"><img src=\"" + base +
                        "redactie/foto/img_1k_.jpg\""),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<td>Jan &lt;i&gt;de Wit<br>jan@vevuzu.nl</td>"), std::string::npos) << body;
    EXPECT_NE(body.find("anoniem"), std::string::npos) << "the tip without a name";
    EXPECT_EQ(body.find("<i>"), std::string::npos);
}

std::string tokenOn(const std::string& page) {
    const std::string mark = "name=\"token\" value=\"";
    const auto at = page.find(mark);
    return at == std::string::npos ? std::string() : page.substr(at + mark.size(), 64);
}

// The login session's cookie ("name=value") the page came with.
std::string sessionOf(const httplib::Response& page) {
    const std::string set = page.get_header_value("Set-Cookie");
    return set.substr(0, set.find(';'));
}

// Publishing a tip puts it in the news as a reader's tip, with its photo, which is public from then on.
TEST_P(Editors, APublishedTipJoinsTheReadersListWithItsPhoto) {
    TempDir dir;
    ServerProcess server(store(dir.path() / "data"), withEditorPassword(dir.path()));
    auto cli = server.client();
    const std::string key = registerIllustration(cli, "0.3");
    const std::string small = encodedJpeg(100, 100);
    ASSERT_EQ(upload(cli, "1k", key, small), 200);
    ASSERT_EQ(upload(cli, "1g", key, encodedJpeg(480, 270)), 200);
    ASSERT_EQ(
        cli.Post("/content_control_file.php",
                 std::string("sendRequest=tip_artikel&titel=Zeehond+op+het+strand&artikel=Bij+paal+%3C12%3E&"
                             "uitgave=13&illu=1&AppGUID=") +
                     guid,
                 form)
            ->status,
        200);
    const auto readersList = [&] { return cli.Get("/acXML/U13C3.xml")->body; };
    EXPECT_EQ(readersList().find("Zeehond"), std::string::npos);

    httplib::Client editor = server.client();
    editor.set_basic_auth("redactie", editorPassword);
    const auto page = editor.Get("/redactie");
    const std::string token = tokenOn(page->body);
    ASSERT_EQ(token.size(), 64u);
    const std::string cookie = sessionOf(*page);
    const std::string origin = server.base().substr(0, server.base().size() - 1);
    // Another login session: its own cookie and token.
    const auto other = editor.Get("/redactie");
    const std::string otherToken = tokenOn(other->body), otherCookie = sessionOf(*other);
    ASSERT_NE(otherToken, token);
    const struct {
        bool withPassword;
        std::string body;
        httplib::Headers headers;
        int status;
    } attempts[] = {
        {false, "tip=1&token=" + token, {{"Cookie", cookie}, {"Origin", origin}}, 401},
        {true, "tip=1", {{"Cookie", cookie}, {"Origin", origin}}, 403},
        {true, "tip=1&token=" + std::string(64, '0'), {{"Cookie", cookie}, {"Origin", origin}}, 403},
        {true, "tip=1&token=" + token, {{"Origin", origin}}, 403},
        {true, "tip=1&token=" + token, {{"Cookie", cookie}}, 403},
        {true, "tip=1&token=" + token, {{"Cookie", cookie}, {"Origin", "http://evil.example"}}, 403},
        {true, "tip=1&token=" + token, {{"Cookie", cookie}, {"Origin", origin + "0"}}, 403},
        {true, "tip=1&token=" + otherToken, {{"Cookie", cookie}, {"Origin", origin}}, 403},
        {true, "tip=1&token=" + token, {{"Cookie", otherCookie}, {"Origin", origin}}, 403},
        {true, "tip=2&token=" + token, {{"Cookie", cookie}, {"Origin", origin}}, 404},
    };
    for (const auto& a : attempts) {
        auto& c = a.withPassword ? editor : cli;
        EXPECT_EQ(c.Post("/redactie/publiceer", a.headers, a.body, form)->status, a.status) << a.body;
    }
    EXPECT_EQ(cli.Get("/cnt/ill/img_1k_.jpg")->status, 404);
    const auto published = editor.Post("/redactie/publiceer", {{"Cookie", cookie}, {"Origin", origin}},
                                       "tip=1&token=" + token, form);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->status, 303);
    EXPECT_EQ(published->get_header_value("Location"), server.base() + "redactie");
    EXPECT_NE(editor.Get("/redactie")->body.find("gepubliceerd"), std::string::npos);

    const auto photo = cli.Get("/cnt/ill/img_1k_.jpg");
    EXPECT_EQ(photo->status, 200);
    EXPECT_EQ(photo->body, small);
    for (const std::string& list : {readersList(), cli.Get("/acXML/U13C0.xml")->body}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(list.c_str()));
        const auto tip = doc.select_node("/XML/item[titel='Zeehond op het strand']").node();
        ASSERT_TRUE(tip) << list;
        EXPECT_STREQ(tip.child_value("tip"), "1");
        EXPECT_EQ(tip.child_value("smallpic"), server.base() + "cnt/ill/img_1k_.jpg");
        EXPECT_EQ(tip.child_value("largepic"), server.base() + "cnt/ill/img_1g_.jpg");
        EXPECT_EQ(doc.child("XML").first_child(), tip) << "the newest first";
        const std::string link = tip.child_value("linkurl");
        const auto article = cli.Get(link.substr(server.base().size() - 1));
        ASSERT_TRUE(article);
        EXPECT_EQ(article->status, 200);
        EXPECT_NE(article->body.find("Bij paal &lt;12&gt;"), std::string::npos) << article->body;
    }
}

// The options of a server with the editors' password (settings in folder) at a fixed time.
auto editorsAt(const std::filesystem::path& folder) {
    return [options = withEditorPassword(folder)](const char* now) {
        auto o = options;
        o.insert(o.end(), {"--now", now});
        return o;
    };
}

// A login session, and the form token that goes with it, lasts eight hours.
TEST_P(Editors, AFormTokenEndsWithItsSession) {
    TempDir dir;
    const auto& db = store(dir.path() / "data");
    const auto at = editorsAt(dir.path());
    std::string token, cookie;
    {
        ServerProcess server(db, at("2026-03-02T12:00:00"));
        auto editor = server.client();
        const std::string tip =
            std::string("sendRequest=tip_artikel&titel=Boom&artikel=Weg&uitgave=13&AppGUID=") + guid;
        ASSERT_EQ(editor.Post("/content_control_file.php", tip, form)->status, 200);
        editor.set_basic_auth("redactie", editorPassword);
        const auto page = editor.Get("/redactie");
        ASSERT_TRUE(page);
        EXPECT_NE(page->get_header_value("Set-Cookie").find("HttpOnly; SameSite=Strict"), std::string::npos);
        token = tokenOn(page->body);
        cookie = sessionOf(*page);
    }
    const struct {
        const char* now;
        int status;
    } later[] = {{"2026-03-02T20:00:01", 403}, {"2026-03-02T20:00:00", 303}};
    for (const auto& l : later) {
        ServerProcess server(db, at(l.now));
        auto editor = server.client();
        editor.set_basic_auth("redactie", editorPassword);
        const std::string origin = server.base().substr(0, server.base().size() - 1);
        const auto res = editor.Post("/redactie/publiceer", {{"Cookie", cookie}, {"Origin", origin}},
                                     "tip=1&token=" + token, form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, l.status) << l.now;
    }
}

// No other site may show the editors' pages in a frame, whatever they answer.
TEST_P(Editors, PagesRefuseToBeFramed) {
    TempDir dir;
    ServerProcess server(store(dir.path() / "data"), withEditorPassword(dir.path()));
    auto anonymous = server.client();
    auto editor = server.client();
    editor.set_basic_auth("redactie", editorPassword);
    for (auto* c : {&anonymous, &editor}) {
        for (const char* path : {"/redactie", "/redactie/foto/img_1k_.jpg"}) {
            const auto res = c->Get(path);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->get_header_value("X-Frame-Options"), "DENY") << path << res->status;
            EXPECT_EQ(res->get_header_value("Content-Security-Policy"), "frame-ancestors 'none'") << path;
        }
    }
}

// The status of the editors' page asked with this password, and the wait a refusal names.
int editorsPageStatus(ServerProcess& server, const char* password, std::string* retryAfter = nullptr) {
    auto cli = server.client();
    cli.set_basic_auth("redactie", password);
    const auto res = cli.Get("/redactie");
    if (retryAfter) *retryAfter = res ? res->get_header_value("Retry-After") : "";
    return res ? res->status : -1;
}

// Five wrong passwords from a client, then it waits, longer after each further wrong one; the count
// is in the database, so a restarted server (or another one) holds it too.
TEST_P(Editors, GuessingThePasswordIsSlowedDown) {
    TempDir dir;
    const auto& db = store(dir.path() / "data");
    const auto at = editorsAt(dir.path());
    std::string wait;
    {
        ServerProcess server(db, at("2026-03-02T12:00:00"));
        EXPECT_EQ(editorsPageStatus(server, "fout"), 401);
        EXPECT_EQ(editorsPageStatus(server, editorPassword), 200) << "a right one clears the count";
        for (int i = 0; i < 5; ++i) EXPECT_EQ(editorsPageStatus(server, "fout"), 401) << i;
        EXPECT_EQ(editorsPageStatus(server, editorPassword, &wait), 429);
        EXPECT_EQ(wait, "30");
        auto plain = server.client();
        EXPECT_EQ(plain.Get("/redactie")->status, 429) << "nor can a client ask without a password";
    }
    {
        ServerProcess server(db, at("2026-03-02T12:00:29"));
        EXPECT_EQ(editorsPageStatus(server, editorPassword, &wait), 429);
        EXPECT_EQ(wait, "1");
    }
    {
        ServerProcess server(db, at("2026-03-02T12:00:31"));
        EXPECT_EQ(editorsPageStatus(server, "fout"), 401);
        EXPECT_EQ(editorsPageStatus(server, editorPassword, &wait), 429);
        EXPECT_EQ(wait, "60");
    }
    ServerProcess server(db, at("2026-03-02T12:01:31"));
    EXPECT_EQ(editorsPageStatus(server, editorPassword), 200);
    EXPECT_EQ(editorsPageStatus(server, "fout"), 401) << "the count starts again";
}

// "2026-03-02T12:00:00" and the given seconds on, as the server's --now reads it.
std::string secondsAfterNoon(long long seconds) {
    const std::time_t t = 1772452800 + seconds;  // 2026-03-02T12:00:00Z
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// Each further wrong guess doubles the hold, but never past an hour; the client is let in again at
// the very second its hold ends.
TEST_P(Editors, TheHoldOnGuessingStopsGrowingAtAnHour) {
    TempDir dir;
    const auto& db = store(dir.path() / "data");
    const auto options = withEditorPassword(dir.path());
    const auto at = [&](long long seconds) {
        auto o = options;
        o.insert(o.end(), {"--now", secondsAfterNoon(seconds)});
        return o;
    };
    long long now = 0;
    {
        ServerProcess server(db, at(now));
        for (int i = 0; i < 4; ++i) ASSERT_EQ(editorsPageStatus(server, "fout"), 401) << i;
    }
    // The hold after the 5th, 6th, ... wrong guess, each guessed the moment the one before ends.
    for (const long long hold : {30, 60, 120, 240, 480, 960, 1920, 3600, 3600}) {
        ServerProcess server(db, at(now));
        EXPECT_EQ(editorsPageStatus(server, "fout"), 401) << now;
        std::string wait;
        EXPECT_EQ(editorsPageStatus(server, editorPassword, &wait), 429) << now;
        EXPECT_EQ(wait, std::to_string(hold)) << now;
        now += hold;
    }
    {
        ServerProcess server(db, at(now - 1));
        std::string wait;
        EXPECT_EQ(editorsPageStatus(server, editorPassword, &wait), 429);
        EXPECT_EQ(wait, "1");
    }
    ServerProcess server(db, at(now));
    EXPECT_EQ(editorsPageStatus(server, editorPassword), 200);
}

}  // namespace
}  // namespace zdv::server::testing
