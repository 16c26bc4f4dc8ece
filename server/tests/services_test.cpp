// The stand-ins for the outside services, and the options that make them fail.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "backend.h"
#include "fake_host.h"
#include "raw_connection.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// Starts the server binary on a fresh folder and a loopback port, asks it for pages over HTTP and
// checks the status, headers and body that come back. Each test declares its TempDir before the
// ServerProcess, so the server has stopped by the time its folder is removed. XML replies go
// through parse, and tweet texts from there through fragment, so that two forms of markup can be
// compared as one string. The tweet tests run on both backends with this fixed time as the
// server's clock, because they search from set dates on.
const std::vector<std::string> fixedTime{"--now", "2014-02-07T12:00:00"};

// Failures are recorded with EXPECT, since ASSERT cannot leave a function that returns a value.
// After a failed request the caller gets an empty document, whose lookups give empty nodes and
// empty strings, so the test goes on without a crash.
pugi::xml_document parse(const httplib::Result& res) {
    pugi::xml_document doc;
    EXPECT_TRUE(res);
    if (res) {
        EXPECT_TRUE(doc.load_string(res->body.c_str())) << res->body.substr(0, 200);
    }
    return doc;
}

// A tweet's text as the HTML fragment it stands for, whether its markup came as elements or escaped.
std::string fragment(pugi::xml_node text) {
    // Without an element child the markup came escaped, and pugixml has already decoded it:
    // &lt;em&gt; in the reply reads as <em> here, so the plain text is the fragment.
    if (!text.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
        return text.child_value();
    std::ostringstream out;
    // The raw format adds no indentation or line breaks, so the printed children can be compared
    // with an exact string.
    for (const auto child : text.children()) child.print(out, "", pugi::format_raw);
    return out.str();
}

TEST(Proxy, FetchesOnlyFromAllowedHosts) {
    TempDir dir;
    ServerProcess server(dir.path());
    auto cli = server.client();
    // The server serves as its own image host here: with no settings given, its own address and
    // port are accepted by the proxy.
    const std::string self = "http://127.0.0.1:" + std::to_string(server.port());
    const auto image = cli.Get("/xml_proxy.php?url=" + self + "/img/radar.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(image->body, cli.Get("/img/radar.png")->body);
    // Three kinds of refusal: 403 for a well-formed address whose host and port are not allowed,
    // 400 for an address the proxy does not take at all (a user name before the host, another
    // scheme, empty), and 502 when the allowed host answers with something other than a picture.
    // The second row differs from the server's own address only in its port, so the port counts
    // too.
    const struct {
        std::string url;
        int status;
    } cases[] = {
        {"http://example.com/a.png", 403},
        {"http://127.0.0.1:1/img/radar.png", 403},
        {"http://user@127.0.0.1:" + std::to_string(server.port()) + "/img/radar.png", 400},
        {"file:///etc/passwd", 400},
        {"", 400},
        {self + "/redactie", 502},
        {self + "/img/bestaat-niet.png", 502},
    };
    for (const auto& c : cases) {
        const auto res = cli.Get("/xml_proxy.php?url=" + c.url);
        ASSERT_TRUE(res) << c.url;
        EXPECT_EQ(res->status, c.status) << c.url;
    }
}

// A picture carries what a client needs to keep it, and a client that asks about the copy it kept
// gets 304 without the bytes; asking about another copy, or none, gets the picture.
TEST(Pictures, AConditionalRequestForTheKeptCopyIsAnswered304) {
    TempDir dir;
    ServerProcess server(dir.path());
    auto cli = server.client();
    const auto plain = cli.Get("/img/radar.png");
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->status, 200);
    EXPECT_EQ(plain->get_header_value("Cache-Control"), "public, max-age=3600");
    const std::string tag = plain->get_header_value("ETag");
    const std::string modified = plain->get_header_value("Last-Modified");
    // These are assertions because the cases below are built from both values; with an empty tag
    // or date they would prove nothing. The length includes the quotes, so the tag can go into
    // If-None-Match as it stands.
    ASSERT_EQ(tag.size(), 42U) << tag;
    ASSERT_TRUE(modified.ends_with(" GMT")) << modified;
    // The second row sends a list, and its W/ mark must not keep the tag from matching. A date
    // that cannot be read, such as "gisteren", counts as no condition, so the whole picture comes.
    const struct {
        httplib::Headers ask;
        int status;
    } cases[] = {
        {{{"If-None-Match", tag}}, 304},
        {{{"If-None-Match", "\"ander\", W/" + tag}}, 304},
        {{{"If-None-Match", "\"ander\""}}, 200},
        {{{"If-Modified-Since", modified}}, 304},
        {{{"If-Modified-Since", "Thu, 01 Jan 2015 00:00:00 GMT"}}, 200},
        // The tag decides when both are sent.
        {{{"If-None-Match", "\"ander\""}, {"If-Modified-Since", modified}}, 200},
        {{{"If-Modified-Since", "gisteren"}}, 200},
    };
    for (const auto& c : cases) {
        const auto res = cli.Get("/img/radar.png", c.ask);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.ask.begin()->second;
        EXPECT_EQ(res->body, c.status == 304 ? "" : plain->body);
        // The tag comes with the 304 as well as with the 200, so a client can tell which copy the
        // answer is about.
        EXPECT_EQ(res->get_header_value("ETag"), tag);
    }
}

// On the wire a 304 is its head alone, for GET and HEAD: no bytes of the picture, and no length
// that would contradict the client's copy, so the next reply on the connection is read whole.
TEST(Pictures, A304SendsNoBodyOnTheWire) {
    TempDir dir;
    ServerProcess server(dir.path());
    auto cli = server.client();
    const auto plain = cli.Get("/img/radar.png");
    ASSERT_TRUE(plain);
    const std::string tag = plain->get_header_value("ETag");
    for (const std::string method : {"GET", "HEAD"}) {
        RawConnection raw(server.port());
        ASSERT_TRUE(raw.connected());
        // Both requests go out in one piece on one connection. Any picture bytes after the 304
        // would stand where the reply to /health must begin. That second request asks for the
        // connection to close, which lets readUntilClosed come to an end.
        ASSERT_TRUE(raw.send(method + " /img/radar.png HTTP/1.1\r\nHost: 127.0.0.1\r\nIf-None-Match: " + tag +
                             "\r\n\r\nGET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
        const auto all = raw.readUntilClosed(std::chrono::seconds(10));
        ASSERT_TRUE(all) << method;
        ASSERT_TRUE(all->starts_with("HTTP/1.1 304 ")) << method << *all;
        const auto headEnd = all->find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << method;
        const std::string head = all->substr(0, headEnd);
        // A length of 0 would describe an empty picture, not the one the client keeps.
        EXPECT_EQ(head.find("Content-Length: 0"), std::string::npos) << method << head;
        EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos) << method << head;
        // The 4 skips the blank line that ends the head (\r\n\r\n), so the next reply must start
        // at the very next byte.
        EXPECT_TRUE(all->substr(headEnd + 4).starts_with("HTTP/1.1 200 ")) << method << *all;
    }
}

// Only a reply whose type is exactly an image type, and whose first bytes are of that type, is
// passed on; a whole fetch has one deadline.
TEST(Proxy, PassesOnlyWhatIsReallyAnImage) {
    // This one is a complete picture, while the PNG and GIF bodies are only a signature followed
    // by 20 zero bytes. That they pass shows that the proxy looks at the first bytes and does not
    // decode the picture.
    const std::string jpegBytes = encodedJpeg(8, 8);
    const std::string png = "\x89PNG\r\n\x1A\n" + std::string(20, '\0');
    const std::string page = "<html><script>alert(1)</script></html>";
    // The type is compared without regard to case and passed on in small letters: Image/PNG
    // arrives as image/png. Anything after the type refuses the reply, even when the bytes are a
    // real JPEG, and so does a type that does not fit the bytes.
    const struct {
        std::string type;
        std::string body;
        int status;
        std::string passedType;
    } cases[] = {
        {"image/jpeg", jpegBytes, 200, "image/jpeg"},
        {"Image/PNG", png, 200, "image/png"},
        {"image/gif", "GIF89a" + std::string(20, '\0'), 200, "image/gif"},
        {"image/jpeg; text/html", page, 502, ""},
        {"image/jpeg;text/html", jpegBytes, 502, ""},
        {"image/jpeg", page, 502, ""},
        {"image/png", jpegBytes, 502, ""},
        {"image/svg+xml", "<svg/>", 502, ""},
        {"text/html", page, 502, ""},
        {"", jpegBytes, 502, ""},
    };
    // One host for each case, in the same order, so that hosts[i] answers cases[i]. They must
    // exist before the settings are written, because their ports go into proxy_allow.
    std::vector<std::unique_ptr<FakeHost>> hosts;
    std::string allow;
    for (const auto& c : cases) {
        hosts.push_back(std::make_unique<FakeHost>(httpReply(c.type, c.body)));
        allow += hosts.back()->hostAndPort() + ",";
    }
    // The pause of 100 ms is shorter than the limit of 300 ms set below, so the 504 at the end
    // shows that the limit covers the fetch as a whole and does not start again with each pause.
    const FakeHost slow(httpReply("image/png", png), std::chrono::milliseconds(100));
    TempDir dir;
    const auto settings = dir.path() / "server.ini";
    // The stream is a temporary, closed at the end of this statement, so the settings are on disk
    // before the server starts and reads them. The slow host comes last, after the comma the loop
    // left.
    std::ofstream(settings) << "proxy_timeout_ms=300\nproxy_allow=" << allow << slow.hostAndPort() << "\n";
    ServerProcess server(dir.path() / "data", {"--settings", settings.string()});
    auto cli = server.client();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The address ends in a.jpg for the PNG and GIF hosts too: the name has no say in the
        // type.
        const auto res = cli.Get("/xml_proxy.php?url=http://" + hosts[i]->hostAndPort() + "/a.jpg");
        ASSERT_TRUE(res) << cases[i].type;
        EXPECT_EQ(res->status, cases[i].status) << cases[i].type;
        // Checked for the refusals as well, so a browser is not left to guess the type of an error
        // page either.
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
        if (res->status == 200) {
            EXPECT_EQ(res->get_header_value("Content-Type"), cases[i].passedType);
            EXPECT_EQ(res->body, cases[i].body);
        }
    }
    const auto late = cli.Get("/xml_proxy.php?url=http://" + slow.hostAndPort() + "/a.png");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 504);
}

TEST(Weather, ForecastChecksTheKeyAndPlace) {
    TempDir dir;
    const auto settings = dir.path() / "server.ini";
    // The server takes the key it accepts from its settings, so the good request below must carry
    // the same one.
    std::ofstream(settings) << "weather_key=k3y0f24lowercasechars000\n";
    ServerProcess server(dir.path() / "data",
                         {"--settings", settings.string(), "--now", "2014-02-07T12:00:00"});
    auto cli = server.client();
    const auto good = parse(
        cli.Get("/free/v1/weather.ashx?q=Vevuzu&format=xml&num_of_days=5&key=k3y0f24lowercasechars000"));
    const auto data = good.document_element();
    EXPECT_TRUE(data.child("error").empty());
    EXPECT_FALSE(std::string(data.child("current_condition").child_value("temp_C")).empty());
    // As many days as num_of_days asked for, the first of them the day given with --now.
    EXPECT_EQ(std::distance(data.children("weather").begin(), data.children("weather").end()), 5);
    EXPECT_STREQ(data.child("weather").child_value("date"), "2014-02-07");
    // A wrong key and an unknown place are each tried with the other half correct. The error is
    // looked for in the XML, as a msg inside error; parse does not look at the status.
    for (const char* bad :
         {"/free/v1/weather.ashx?q=Vevuzu&format=xml&num_of_days=5&key=abcdefghijklmnopqrstuvwx",
          "/free/v1/weather.ashx?q=Amsterdam&format=xml&num_of_days=5&key=k3y0f24lowercasechars000"}) {
        const auto doc = parse(cli.Get(bad));
        EXPECT_FALSE(std::string(doc.document_element().child("error").child_value("msg")).empty()) << bad;
    }
    const auto radar = parse(cli.Get("/buienradar/"));
    const auto today = radar.document_element().child("weergegevens").child("verwachting_vandaag");
    EXPECT_FALSE(std::string(today.child_value("titel")).empty());
    EXPECT_FALSE(std::string(today.child_value("tekst")).empty());
    // Day before month, and on the same day as --now: the clock stands at 12:00 and the report is
    // dated 06:00.
    EXPECT_STREQ(today.child_value("tijdweerbericht"), "07-02-2014 06:00");
    const auto page =
        cli.Get("/buienradar/lokalebuienradar.aspx?voor=1&lat=52.37&lng=4.53&naam=%3Cb%3EVevuzu");
    ASSERT_TRUE(page);
    // base() ends in a slash, so the path is added without one. The picture's address must lead
    // back to this server.
    EXPECT_NE(page->body.find(server.base() + "img/radar.png"), std::string::npos);
    // The name was sent as <b>Vevuzu in percent-encoding and must appear as text, not as markup.
    EXPECT_NE(page->body.find("&lt;b&gt;Vevuzu"), std::string::npos);
}

// store() opens the backend of the current parameter in the given folder, so a test body written
// once runs for each backend that bothBackends lists.
class Tweets : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, Tweets, bothBackends, backendName);

TEST_P(Tweets, SearchFindsTheHashtagFromTheDateOnAndSentTweetsJoin) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db, fixedTime);
    auto cli = server.client();
    // Checks the form of each tweet found and returns how many there were. The hash sign stands
    // outside the <em>, which holds the word alone.
    const auto count = [&](const std::string& query) {
        const auto doc = parse(cli.Get("/twitterC2.php?url=" + query));
        const auto statuses = doc.document_element().child("statuses");
        for (const auto item : statuses.children("item")) {
            EXPECT_EQ(std::string(item.child_value("created_at")).size(), 30u);
            EXPECT_NE(fragment(item.child("text")).find("#<em>"), std::string::npos);
            EXPECT_FALSE(std::string(item.child_value("id")).empty());
        }
        return std::distance(statuses.children("item").begin(), statuses.children("item").end());
    };
    // Decoded, the query reads "ZDVstelling since:2014-2-3", with month and day without leading
    // zeros. The Monday of that week must give fewer tweets than the start of 2013.
    const auto sinceMonday = count("ZDVstelling%20since%3A2014-2-3");
    const auto sinceLongAgo = count("ZDVstelling%20since%3A2013-1-1");
    EXPECT_GT(sinceMonday, 3);
    EXPECT_GT(sinceLongAgo, sinceMonday);
    EXPECT_EQ(count("bestaatniet%20since%3A2013-1-1"), 0);
    // Month 13 is refused with 400, where an unknown hashtag above is a valid search with nothing
    // found.
    EXPECT_EQ(cli.Get("/twitterC2.php?url=ZDVstelling%20since%3A2014-13-40")->status, 400);

    // The tweet page's send button leads to tweet/complete and the tweet shows up in the search.
    const auto form = cli.Get("/intent/tweet?hashtags=ZDVstelling");
    ASSERT_TRUE(form);
    EXPECT_NE(form->body.find("action=\"/intent/tweet/complete\""), std::string::npos);
    // The hashtag after a space, the caret before it: the reader's words never join the tag.
    EXPECT_NE(form->body.find("maxlength=\"280\"> #ZDVstelling</textarea>"), std::string::npos) << form->body;
    // The 13 is the length of " #ZDVstelling": a space, the hash sign and 11 letters. Taken from
    // the end of the text, it puts the caret in front of that space.
    EXPECT_NE(form->body.find("t.value.length-13;t.setSelectionRange(p,p)"), std::string::npos);
    const auto sent =
        cli.Post("/intent/tweet/complete", "naam=Lezer&text=Mee+eens+%40DeZandvoeter+%23ZDVstelling",
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200);
    // The new tweet is dated by the fixed clock, 7 February, and so falls within the search from 3
    // February on.
    EXPECT_EQ(count("ZDVstelling%20since%3A2014-2-3"), sinceMonday + 1);
    EXPECT_EQ(cli.Post("/intent/tweet/complete", "text=", "application/x-www-form-urlencoded")->status, 400);
    // One row after two posts: the empty text was refused before anything was stored.
    EXPECT_EQ(db.countRows("tweets"), 1);

    const auto wall = parse(cli.Get("/tweets/wall.php?q=vevuzu&rpp=2"));
    EXPECT_EQ(std::distance(wall.document_element().child("statuses").children("item").begin(),
                            wall.document_element().child("statuses").children("item").end()),
              2);
    const auto mention = parse(cli.Get("/tweets/wall.php?q=DeZandvoeter&rpp=50"));
    EXPECT_NE(fragment(mention.document_element().child("statuses").child("item").child("text"))
                  .find("@<a class=\""),
              std::string::npos);
}

// Whatever the reader did with the caret, the form's hashtag stands as a word of its own, so the
// tweet joins the statement's search.
TEST_P(Tweets, TheFormsHashtagStaysAWordOfItsOwn) {
    TempDir dir;
    ServerProcess server(store(dir.path()), fixedTime);
    auto cli = server.client();
    const auto form = cli.Get("/intent/tweet?hashtags=ZDVstelling");
    ASSERT_TRUE(form);
    EXPECT_NE(form->body.find("name=\"hashtags\" value=\"ZDVstelling\""), std::string::npos) << form->body;
    // The tag is added at the end, after a space, only when the text does not hold it as a word.
    // In the fifth row it merely begins two longer words, the second going on with é, sent as the
    // two UTF-8 bytes %C3%A9, so a letter outside ASCII must count as part of the word. In the
    // first row the tag is there already and is not added twice.
    const struct {
        const char* sent;    // the text field as sent, form-encoded
        const char* stored;  // as the tweet reads
    } cases[] = {
        {"Markt+autovrij%3F+%23ZDVstelling", "Markt autovrij? #ZDVstelling"},  // as the form meant
        {"%23ZDVstellingMarkt+autovrij%3F", "#ZDVstelling Markt autovrij?"},   // typed after the tag
        {"Ja%21%23ZDVstelling", "Ja!#ZDVstelling"},                            // a mark before it is fine
        {"Markt+autovrij%3F", "Markt autovrij? #ZDVstelling"},                 // the tag removed
        {"Over+%23ZDVstellingen+%23ZDVstelling%C3%A9", "Over #ZDVstellingen #ZDVstellingé #ZDVstelling"},
        {"x%23ZDVstelling", "x#ZDVstelling #ZDVstelling"},  // inside a word is no tag
    };
    for (const auto& c : cases) {
        const auto sent =
            cli.Post("/intent/tweet/complete", std::string("naam=Lezer&hashtags=ZDVstelling&text=") + c.sent,
                     "application/x-www-form-urlencoded");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->status, 200) << c.sent;
        // Searching with the <p> tags around it compares the whole tweet, so an extra or doubled
        // tag at either end would show.
        EXPECT_NE(sent->body.find(std::string("<p>") + c.stored + "</p>"), std::string::npos) << sent->body;
    }
}

// A tweet typed in the form after a tap in its box (the caret after the prefilled tag) reaches both
// walls the app shows: the statement's search for its hashtag from today on, and the menu's wall at
// the address the edition names.
TEST_P(Tweets, ATweetTypedAfterATapReachesBothWalls) {
    TempDir dir;
    ServerProcess server(store(dir.path()), fixedTime);
    auto cli = server.client();
    const auto edition = parse(cli.Get("/testXML/U13W6J2014.xml"));
    // When the element is missing, select_node gives an empty node and the text is empty, which
    // the assertions below catch before the values are used.
    const std::string hashtag = edition.select_node("//hashtag").node().child_value();
    const std::string wallAddress = edition.select_node("//tweetfall_url").node().child_value();
    ASSERT_EQ(hashtag, "ZDVstelling");
    ASSERT_TRUE(wallAddress.starts_with(server.base())) << wallAddress;
    const std::string statementWall = "/twitterC2.php?url=" + hashtag + "%20since%3A2014-2-7";
    const std::string menuWall = "/" + wallAddress.substr(server.base().size()) + "&rpp=50";
    const auto texts = [&](const std::string& address) {
        std::vector<std::string> out;
        const auto doc = parse(cli.Get(address));
        for (const auto item : doc.document_element().child("statuses").children("item"))
            out.push_back(fragment(item.child("text")));
        return out;
    };
    // Counts the tweets with the words only this test sends. The walls also hold other tweets, so
    // the total would say little.
    const auto mine = [](const std::vector<std::string>& all) {
        return std::count_if(all.begin(), all.end(),
                             [](const std::string& t) { return t.find(" stemt ja") != std::string::npos; });
    };
    // Both walls must be without the tweet at first, or the count of 1 at the end would not show
    // that sending it put it there.
    ASSERT_EQ(mine(texts(statementWall)), 0);
    ASSERT_EQ(mine(texts(menuWall)), 0);
    const auto form = cli.Get("/intent/tweet?hashtags=" + hashtag);
    ASSERT_TRUE(form);
    // Fixes the box's text, leading space included, because the post below sends that same text
    // with the reader's words typed straight after it.
    const auto box = form->body.find("> #ZDVstelling</textarea>");
    ASSERT_NE(box, std::string::npos) << form->body;
    // The box's text with the reader's words after it, and the form's hidden tag, as the browser sends them.
    const auto sent =
        cli.Post("/intent/tweet/complete",
                 "naam=Lezer&text=+%23ZDVstellingMarkt+autovrij%2C+Vevuzu+stemt+ja&hashtags=" + hashtag +
                     "&in_reply_to=",
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200) << sent->body;
    for (const auto& address : {statementWall, menuWall}) {
        const auto all = texts(address);
        EXPECT_EQ(mine(all), 1) << address;
    }
}

// The sample tweets come as the search service sends them, with <em> and <a> as elements; the
// readers' tweets with their markup escaped. Both forms carry the same fragment.
TEST_P(Tweets, SampleTweetsCarryElementsAndReadersTweetsEscapedMarkup) {
    TempDir dir;
    ServerProcess server(store(dir.path()), fixedTime);
    auto cli = server.client();
    ASSERT_EQ(cli.Post("/intent/tweet/complete", "naam=Lezer&text=Mee+eens+%40DeZandvoeter+%23ZDVstelling",
                       "application/x-www-form-urlencoded")
                  ->status,
              200);
    const auto doc = parse(cli.Get("/twitterC2.php?url=ZDVstelling%20since%3A2013-1-1"));
    int withElements = 0, escaped = 0;
    for (const auto item : doc.document_element().child("statuses").children("item")) {
        const auto text = item.child("text");
        const std::string html = fragment(text);
        // The sample tweets may spell the hashtag in other capitals, so the search is done on a
        // copy in small letters. The cast to unsigned char is needed because tolower is undefined
        // for negative values, which the bytes of é can be.
        std::string lower = html;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower.find("#<em>zdvstelling</em>"), std::string::npos) << html;
        // An <em> element is found only when the markup came as elements; escaped markup is plain
        // text to the parser. That tells the samples from the tweet posted above.
        if (text.child("em")) {
            ++withElements;
            EXPECT_EQ(html.find("&lt;"), std::string::npos) << html;
        } else {
            ++escaped;
            EXPECT_EQ(html, "Mee eens @<a class=\"tweet-url username\" href=\"" + server.base() +
                                "tweets/user.php?name=DeZandvoeter\" rel=\"nofollow\">DeZandvoeter</a> "
                                "#<em>ZDVstelling</em>");
        }
    }
    EXPECT_GT(withElements, 3);
    // Exactly the one tweet this test posted. A sample that came escaped would raise this count
    // and also fail the exact comparison above.
    EXPECT_EQ(escaped, 1);
}

TEST(SharePages, EscapeWhatTheyAreGiven) {
    TempDir dir;
    ServerProcess server(dir.path());
    auto cli = server.client();
    // Decoded, the address is "><script>, which would end an attribute and open a script if it
    // were copied into the page unchanged.
    const auto sharer = cli.Get("/sharer/sharer.php?u=%22%3E%3Cscript%3E");
    ASSERT_TRUE(sharer);
    EXPECT_EQ(sharer->status, 200);
    EXPECT_EQ(sharer->body.find("<script>"), std::string::npos);
    // The text is a closing textarea tag. Copied unchanged, it would stand right before the form's
    // own closing tag, giving the pair searched for below.
    const auto intent = cli.Get("/intent/tweet?url=http%3A%2F%2Fx&text=%3C%2Ftextarea%3E");
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->body.find("</textarea></textarea>"), std::string::npos);
}

TEST(Faults, EditionAndFeedsFailAsAsked) {
    TempDir dir;
    {
        // Each block has its own data folder and ends its server before the next one starts. The
        // feed must still answer here, as the fault is set for the edition only.
        ServerProcess server(dir.path() / "a", {"--fail-edition", "500"});
        EXPECT_EQ(server.client().Get("/testXML/U13W6J2014.xml")->status, 500);
        EXPECT_EQ(server.client().Get("/site/rss.php?tem=ZDV_RSS_APP_ALL")->status, 200);
    }
    {
        ServerProcess server(dir.path() / "b", {"--fail-feed", "broken", "--fail-feed-category", "Sport"});
        auto cli = server.client();
        // The broken feed comes with status 200, so a client can notice the fault only when the
        // XML fails to load. The other category stays whole.
        const auto broken = cli.Get("/site/rss.php?tem=ZDV_RSS_APP&category=Sport");
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->status, 200);
        pugi::xml_document doc;
        EXPECT_FALSE(doc.load_string(broken->body.c_str()));
        const auto fine = cli.Get("/site/rss.php?tem=ZDV_RSS_APP&category=Algemeen");
        // Loading again replaces what the failed attempt left in doc.
        EXPECT_TRUE(doc.load_string(fine->body.c_str()));
    }
    {
        ServerProcess server(dir.path() / "c", {"--fail-edition", "hang"});
        // Waits one second at most, so the hanging reply ends as a failed request and not as a
        // stuck test. The request after it shows that one hanging reply does not hold up others.
        auto cli = server.client(1);
        EXPECT_FALSE(cli.Get("/testXML/U13W6J2014.xml")) << "the connection hangs";
        EXPECT_EQ(server.client().Get("/health")->status, 200);
    }  // stopping must not wait for the hanging reply
}

TEST(Faults, DelayHoldsEveryReplyButHealth) {
    TempDir dir;
    ServerProcess server(dir.path(), {"--delay-ms", "400"});
    auto cli = server.client();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(cli.Get("/acXML/U13C0.xml")->status, 200);
    // Only a lower bound is checked, so a slow machine cannot fail the test. The clock starts
    // before the request, and steady_clock does not jump when the system time is set.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST(Fallback, SecondInstanceReportsItsRole) {
    TempDir dir;
    // Two servers at once need separate data folders; each gets its own free port.
    ServerProcess primary(dir.path() / "primary");
    ServerProcess fallback(dir.path() / "fallback", {"--role", "fallback"});
    const auto res = fallback.client().Get("/testXML/U13W6J2014.xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("X-Server-Role"), "fallback");
    // The edition must name the fallback's own port, so that a client that has switched to it also
    // fetches what the edition links to from there.
    EXPECT_NE(res->body.find("http://127.0.0.1:" + std::to_string(fallback.port()) + "/"), std::string::npos);
    EXPECT_NE(fallback.client().Get("/health")->body.find("\"role\":\"fallback\""), std::string::npos);
    EXPECT_NE(primary.client().Get("/health")->body.find("\"role\":\"primary\""), std::string::npos);
}

TEST(CommandLine, BadOptionsStopTheServerWithAMessage) {
    TempDir dir;
    // In turn: a fault that does not exist, an unknown role, an unknown option, a year out of
    // range and month 13. They can share one folder, since the constructor must throw for each of
    // them.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--fail-edition", "sometimes"},
          std::vector<std::string>{"--role", "spare"}, std::vector<std::string>{"--wat", "1"},
          std::vector<std::string>{"--now", "1013-03-02T12:00:00"},
          std::vector<std::string>{"--now", "2026-13-02T12:00:00"}}) {
        EXPECT_THROW(ServerProcess(dir.path(), bad), std::runtime_error) << bad.front();
    }
}

}  // namespace
}  // namespace zdv::server::testing
