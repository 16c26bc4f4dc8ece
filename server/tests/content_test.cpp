// The edition file, the feeds and the item lists, read as the app reads them.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <set>
#include <utility>

#include "backend.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// Friday 7 February 2014, ISO week 6.
const std::vector<std::string> fixedTime{"--now", "2014-02-07T12:00:00"};

// One server for the tests of a back end: the lists it serves hold the readers' published tips,
// read from its database.
class ContentTest : public BackendTest {
  protected:
    // Reuses the running server while the back end stays the same; when the parameter changes, the
    // old server and its store go before new ones are made. The tests therefore share one database
    // and must not depend on it being untouched.
    void SetUp() override {
        if (server && backend == GetParam()) return;
        TearDownTestSuite();
        backend = GetParam();
        dir = std::make_unique<TempDir>();
        data = std::make_unique<Store>(backend, dir->path());
        server = std::make_unique<ServerProcess>(*data, fixedTime);
    }
    // The order matters: the server stops first, then its database is dropped, then the folder is
    // removed. SetUp calls this as well, also before anything exists, when resetting the empty
    // pointers does nothing.
    static void TearDownTestSuite() {
        server.reset();
        data.reset();
        dir.reset();
    }

    // Returns an empty document after a failed request, with the failure already recorded; lookups
    // in it give empty nodes rather than crash. Nodes point into the document, so the caller must
    // keep it while using them.
    static pugi::xml_document fetchXml(const std::string& path) {
        auto cli = server->client();
        const auto res = cli.Get(path);
        pugi::xml_document doc;
        EXPECT_TRUE(res) << path;
        if (!res) return doc;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_TRUE(doc.load_string(res->body.c_str())) << path;
        return doc;
    }

    static inline Backend backend = Backend::sqlite;
    static inline std::unique_ptr<TempDir> dir;
    static inline std::unique_ptr<Store> data;
    static inline std::unique_ptr<ServerProcess> server;
};
INSTANTIATE_TEST_SUITE_P(Both, ContentTest, bothBackends, backendName);

// An item that lacks the child still adds an empty string, so the size of the result is the number
// of items, and a missing section gives an empty list.
std::vector<std::string> texts(const pugi::xml_node section, const char* child) {
    std::vector<std::string> out;
    for (const auto item : section.children("item")) out.emplace_back(item.child_value(child));
    return out;
}

TEST_P(ContentTest, EditionFileHasEverySectionWithItsSlots) {
    const auto doc = fetchXml("/testXML/U13W6J2014.xml");
    const auto root = doc.document_element();
    EXPECT_EQ(std::string(root.child("algemeen").child("item").child_value("sm_and_v")), "V1.4");
    EXPECT_EQ(std::string(root.child("algemeen").child("item").child_value("hashtag")), "ZDVstelling");
    // The sizes count slots, filled or not: a section keeps its fixed length and its unused slots
    // read "undefined", as the last ones checked below do.
    EXPECT_EQ(texts(root.child("stellingen"), "datum").size(), 7u);
    EXPECT_EQ(texts(root.child("GHB"), "adnr").size(), 1u);
    EXPECT_EQ(texts(root.child("BH"), "adnr").size(), 4u);
    EXPECT_EQ(texts(root.child("BA"), "adnr").size(), 8u);
    for (const auto cats : root.child("BCcat").children("cats")) EXPECT_EQ(texts(cats, "adnr").size(), 4u);
    EXPECT_EQ(texts(root.child("BH"), "adnr").back(), "undefined");

    // Statements dated in the asked week: Monday 3 February 2014 for day 1.
    const auto dates = texts(root.child("stellingen"), "datum");
    // Week 6 of 2014 runs from Monday 3 to Sunday 9 February, so the first slot has to carry the
    // Monday.
    EXPECT_EQ(dates.front(), "2014-02-03");
    EXPECT_EQ(dates.back(), "undefined");

    const auto names = texts(root.child("rsscats"), "naam");
    EXPECT_GE(names.size(), 6u);
    for (const char* builtIn : {"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"})
        EXPECT_NE(std::find(names.begin(), names.end(), builtIn), names.end()) << builtIn;
    for (const auto& url : texts(root.child("rsscats"), "urllink")) {
        EXPECT_TRUE(url.starts_with(server->base())) << url;
        // The parser has already turned &amp; into a plain ampersand, so this catches an escaped
        // one as well.
        EXPECT_EQ(url.find('&'), std::string::npos) << "feed addresses carry %26: " << url;
    }
    // One extra list belongs to no feed category.
    bool listOnly = false;
    // A single name that is not among the feed categories is enough to set the flag.
    for (const auto& name : texts(root.child("ruvuverevu"), "catnaam"))
        listOnly |= std::find(names.begin(), names.end(), name) == names.end();
    EXPECT_TRUE(listOnly);
}

TEST_P(ContentTest, EditionWeeksFollowTheCalendarYear) {
    // The year in the name is a calendar year, which can open in the last ISO week of the year
    // before. So week 53 exists for 2016, although ISO 2016 has 52 weeks, but not for 2019, whose
    // 1 January is a Tuesday in week 1. Weeks 0 and 54 fall outside any year.
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/testXML/U13W53J2016.xml", 200},  // 1 January 2016 is in week 53 of 2015
        {"/testXML/U13W1J2014.xml", 200},  {"/testXML/U13W52J2019.xml", 200},
        {"/testXML/U13W53J2019.xml", 404}, {"/testXML/U13W0J2014.xml", 404},
        {"/testXML/U13W54J2014.xml", 404}, {"/testXML/U12W6J2014.xml", 404},
    };
    auto cli = server->client();
    for (const auto& c : cases) {
        const auto res = cli.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
    // Week 53 here is that of ISO year 2015, so its Monday is 28 December 2015 and not a day at
    // the end of 2016.
    const auto doc = fetchXml("/testXML/U13W53J2016.xml");
    EXPECT_EQ(std::string(doc.document_element().child("stellingen").child("item").child_value("datum")),
              "2015-12-28");
}

TEST_P(ContentTest, CategoryFeedsAreRssWithTheDatesTheAppConverts) {
    const auto doc = fetchXml("/site/rss.php?tem=ZDV_RSS_APP&category=Laatste%20nieuws");
    const auto channel = doc.document_element().child("channel");
    // Month names must be in capitals while day names are not, and the zone must be a numeric
    // offset: "GMT" would fail.
    const std::regex date(
        R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} (JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}$)");
    std::size_t count = 0, withPicture = 0;
    for (const auto item : channel.children("item")) {
        ++count;
        EXPECT_TRUE(std::regex_match(std::string(item.child_value("pubDate")), date))
            << item.child_value("pubDate");
        // Counts the items that have a picture element; the bounds below require some with and
        // some without, so both forms stay covered.
        withPicture += item.child("smallPic") ? 1 : 0;
    }
    EXPECT_GE(count, 25u);
    EXPECT_GT(withPicture, 0u);
    EXPECT_LT(withPicture, count);
    // The newest item is dated twenty minutes before the fixed noon, which shows that feed dates
    // follow the --now clock.
    EXPECT_EQ(std::string(channel.child("item").child_value("pubDate")), "Fri, 07 FEB 2014 11:40:00 +0000");

    const auto all = fetchXml("/site/rss.php?tem=ZDV_RSS_APP_ALL");
    EXPECT_GT(std::distance(all.document_element().child("channel").children("item").begin(),
                            all.document_element().child("channel").children("item").end()),
              20);

    bool noPicture = false;
    // The document must outlive the loop over its nodes.
    const auto algemeen = fetchXml("/site/rss.php?tem=ZDV_RSS_APP&category=Algemeen");
    for (const auto item : algemeen.document_element().child("channel").children("item"))
        noPicture |= std::string(item.child_value("smallPic")).ends_with("id=0");
    EXPECT_TRUE(noPicture) << "one picture address ends in id=0";

    auto cli = server->client();
    // A known feed with an unknown category is not found, while an unknown feed name is a bad
    // request.
    EXPECT_EQ(cli.Get("/site/rss.php?tem=ZDV_RSS_APP&category=Bestaat%20niet")->status, 404);
    EXPECT_EQ(cli.Get("/site/rss.php?tem=IETS")->status, 400);
}

TEST_P(ContentTest, ItemListsUseTheInternalItemFormat) {
    const auto all = fetchXml("/acXML/U13C0.xml");
    EXPECT_STREQ(all.document_element().name(), "XML");
    std::size_t tips = 0;
    for (const auto item : all.document_element().children("item")) {
        std::vector<std::string> order;
        // Gathers the child names in document order; comparing the whole list makes a missing,
        // extra or swapped element fail.
        for (const auto child : item.children()) order.emplace_back(child.name());
        EXPECT_EQ(order, (std::vector<std::string>{"titel", "pubdt", "linkurl", "artikel", "smallpic",
                                                   "largepic", "tip"}));
        // child_value reads CDATA and ordinary text alike, so the node type has to be checked
        // separately.
        EXPECT_EQ(item.child("artikel").first_child().type(), pugi::node_cdata);
        EXPECT_TRUE(std::regex_match(std::string(item.child_value("pubdt")),
                                     std::regex(R"([0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2})")));
        // The comparison adds 1 for each item marked as a tip; the list must hold at least one.
        tips += std::string(item.child_value("tip")) == "1";
    }
    EXPECT_GT(tips, 0u);
    EXPECT_EQ(server->client().Get("/acXML/U13C99.xml")->status, 404);
}

// Every picture and link the replies name points at this server and is served by it.
TEST_P(ContentTest, EveryPictureNamedInTheRepliesIsServed) {
    // A set, so that an address named by several items is requested once.
    std::set<std::string> urls;
    const auto edition = fetchXml("/testXML/U13W6J2014.xml");
    for (const auto node : edition.select_nodes("//banner | //weblink | //caturl"))
        urls.insert(node.node().child_value());
    for (const char* path : {"/acXML/U13C0.xml", "/acXML/U13C4.xml"}) {
        const auto list = fetchXml(path);
        for (const auto node : list.select_nodes("//smallpic | //largepic | //linkurl"))
            urls.insert(node.node().child_value());
    }
    const auto feed = fetchXml("/site/rss.php?tem=ZDV_RSS_APP_ALL");
    for (const auto node : feed.select_nodes("//smallPic | //largePic | //link"))
        urls.insert(node.node().child_value());
    auto cli = server->client();
    for (const auto& url : urls) {
        // Empty elements and unused slots name no address.
        if (url.empty() || url == "undefined") continue;
        ASSERT_TRUE(url.starts_with(server->base())) << url;
        // The base ends in a slash that the request path needs as its first character, hence the
        // minus one: with a base of 22 characters the path starts at index 21.
        const auto res = cli.Get(url.substr(server->base().size() - 1));
        ASSERT_TRUE(res) << url;
        // An address ending in id=0 stands for no picture, so 404 is the right answer there.
        EXPECT_EQ(res->status, url.ends_with("id=0") ? 404 : 200) << url;
    }
}

TEST(EditionOptions, VersionTextAndStatementPeriodAreSettings) {
    TempDir dir;
    const auto settings = dir.path() / "server.ini";
    {
        // The inner block closes the stream, so the settings are on disk before the server starts
        // and reads them.
        std::ofstream out(settings);
        // One setting has spaces around the equals sign and the other has none, and a comment line
        // comes first, so all three forms are read.
        out << "# demo\nversion = V1.5\nstatement_period=week\n";
    }
    ServerProcess server(dir.path() / "data", {"--settings", settings.string()});
    auto cli = server.client();
    const auto res = cli.Get("/testXML/U13W6J2014.xml");
    ASSERT_TRUE(res);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str()));
    const auto general = doc.document_element().child("algemeen").child("item");
    EXPECT_STREQ(general.child_value("sm_ios_v"), "V1.5");
    EXPECT_STREQ(general.child_value("stellingperiode"), "week");
}

}  // namespace
}  // namespace zdv::server::testing

namespace zdv::server::testing {
namespace {

// Runs the server binary with `args`; its exit status and what it printed on stdout.
std::pair<int, std::string> runServer(const std::string& args) {
    // The command goes through a shell, which splits `args` at spaces and discards stderr. The
    // exit status is -1 when the pipe cannot be opened or the process did not end by exiting.
    std::string out;
    FILE* p = popen((std::string(ZDV_SERVER_BINARY) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return {-1, {}};
    char buf[512];
    while (const auto n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose waits for the process and returns a wait status, from which the exit code still has
    // to be extracted.
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLine, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
    // The last case checks that help also works after another option, and ends the program instead
    // of starting a server.
    for (const std::string help : {"--help", "-h", "--port 0 --help"}) {
        const auto [status, out] = runServer(help);
        EXPECT_EQ(status, 0) << help;
        EXPECT_TRUE(out.starts_with("usage: zandvoeter-server")) << help << ": " << out;
    }
    // An unknown option and a known one without its value are both refused with status 2.
    for (const std::string bad : {"--bogus 1", "--port"}) {
        const auto [status, out] = runServer(bad);
        EXPECT_EQ(status, 2) << bad;
        EXPECT_TRUE(out.empty()) << "messages go to stderr: " << out;
    }
}

}  // namespace
}  // namespace zdv::server::testing
