// Readers' text with broken UTF-8 and control characters: stored cleaned, so that every page and
// XML document written from it stays well-formed.
#include <gtest/gtest.h>

#include <fstream>

#include "backend.h"
#include "server_process.h"
#include "well_formed.h"

namespace zdv::server::testing {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

struct Case {
    const char* what;
    std::string sent;    // form-encoded, as the tweet's text after "Strand+"
    std::string stored;  // the same text as the wall shows it
};

const std::vector<Case> cases{
    {"bytes that are no UTF-8 and a control", "%FF%FE%01", fffd + fffd},
    {"overlong slash", "a%C0%AFb", "a" + fffd + fffd + "b"},
    {"surrogate half", "c%ED%A0%80d", "c" + fffd + fffd + fffd + "d"},
    {"sequence cut short", "e%E2%82f", "e" + fffd + "f"},
    {"U+FFFF", "g%EF%BF%BFh", "g" + fffd + "h"},
    {"NUL, escape and DEL", "i%00j%1B[1mk%7F", "ij[1mk"},
    {"CR LF line break", "regel%0D%0Aregel", "regel\nregel"},
    {"valid letters stay", "caf%C3%A9+%E2%82%AC+%F0%9F%8C%8A", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A"},
};

class ReaderText : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, ReaderText, bothBackends, backendName);

TEST_P(ReaderText, TweetsWithBrokenTextKeepTheWallWellFormed) {
    TempDir dir;
    ServerProcess server(store(dir.path()));
    auto cli = server.client();
    for (const auto& c : cases) {
        const auto sent =
            cli.Post("/intent/tweet/complete", "naam=Lezer%FF%02&text=Strand+" + c.sent + "+%23ZDVtest",
                     "application/x-www-form-urlencoded");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->status, 200) << c.what;
        EXPECT_NE(sent->body.find("Strand " + c.stored + " #"), std::string::npos) << c.what;
    }
    for (const std::string path : {"/tweets/wall.php?q=&rpp=50", "/twitterC2.php?url=ZDVtest"}) {
        const auto wall = cli.Get(path);
        ASSERT_TRUE(wall);
        ASSERT_EQ(wall->status, 200);
        EXPECT_EQ(xmlProblem(wall->body), "") << path;
        for (const auto& c : cases)
            EXPECT_NE(wall->body.find("Strand " + c.stored + " #"), std::string::npos) << c.what;
        EXPECT_NE(wall->body.find("Lezer" + fffd + "<"), std::string::npos);
    }
}

TEST_P(ReaderText, ReportsAreStoredCleanedForTheEditors) {
    TempDir dir;
    ServerProcess server(store(dir.path() / "data"), withEditorPassword(dir.path()));
    auto cli = server.client();
    ASSERT_EQ(cli.Post("/content_control_file.php",
                       "sendRequest=tip_artikel&titel=Duin%FF%FE%01pan&artikel=Zee%C0%AF&uitgave=13&AppGUID="
                       "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                       "application/x-www-form-urlencoded")
                  ->status,
              200);
    ASSERT_EQ(cli.Post("/hier_adverteren.php", "bnaam=Strand%0Dtent%01&email=piet%40zand.nl&uitgave=13",
                       "application/x-www-form-urlencoded")
                  ->status,
              200);
    cli.set_basic_auth("redactie", editorPassword);
    const auto page = cli.Get("/redactie");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Duin" + fffd + fffd + "pan"), std::string::npos);
    EXPECT_NE(page->body.find("Zee" + fffd + fffd), std::string::npos);
    EXPECT_NE(page->body.find("Strandtent<"), std::string::npos);
    for (const char raw : {'\xFF', '\xFE', '\xC0', '\x01', '\r'})
        EXPECT_EQ(page->body.find(raw), std::string::npos);
}

}  // namespace
}  // namespace zdv::server::testing
