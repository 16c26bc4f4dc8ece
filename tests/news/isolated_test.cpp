/*
 * Runs the feed loader on a simulated device, with a reply routed for each address, and looks at
 * what its two callbacks receive. The host returns default-built settings and ignores the list it
 * is handed. Requests go out inside laden, but replies need simulated time, so a test calls laden
 * first and advances the clock afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "news/feed_loader.h"
#include "ports/sim/sim_device.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The feed loader alone, with a host that has no front page.
struct FeedHost : news::FeedLoaderHost {
    void vulLijst(std::size_t, news::itemlijst) override {}
    // Both getters hand out references to members, so the host has to outlive the loader that was
    // given it.
    [[nodiscard]] const edition::AppliedEdition& editie() const override { return uitgave; }
    [[nodiscard]] const state::EditieInstellingen& inst() const override { return instellingen; }
    edition::AppliedEdition uitgave;
    state::EditieInstellingen instellingen;
};

constexpr const char* kFeed = "http://127.0.0.1:8470/feed.xml";
constexpr const char* kExtra = "http://127.0.0.1:8470/extra.xml";

// A converted feed with an extra list: both are asked for at once; the result waits for both,
// and only a failing feed (not a failing extra list) counts as a failure.
TEST(FeedLoaderAlone, AFeedAndItsExtraListJoinAndOnlyTheFeedCanFail) {
    struct Case {
        const char* name;
        sim::Reply feed, extra;
        std::optional<std::vector<std::string>> titles;  // none: it failed
    };
    // Between the feed's 23:30 and 22:30.
    const news::itemlijst extraItems{{"Lezer", "10-06-2014 23:00", "", "", "", "", ""}};
    // The titles come out by time, newest first: 23:30, 23:00 and 22:30 put Lezer between the two
    // feed items.
    const Case cases[] = {
        {"both in", sim::Reply::ok(rssXml(rssItems(2, "Nieuws")), 50),
         sim::Reply::ok(itemsXml(extraItems), 10), std::vector<std::string>{"Nieuws 1", "Lezer", "Nieuws 2"}},
        {"extra list fails", sim::Reply::ok(rssXml(rssItems(2, "Nieuws"))), sim::Reply::status(404),
         std::vector<std::string>{"Nieuws 1", "Nieuws 2"}},
        {"feed fails", sim::Reply::status(500), sim::Reply::ok(itemsXml(extraItems)), std::nullopt},
        {"feed unreadable", sim::Reply::ok("<rss><channel>"), sim::Reply::ok(itemsXml(extraItems)),
         std::nullopt},
    };
    for (const auto& c : cases) {
        sim::SimDevice device;
        device.net().route(kFeed, c.feed);
        device.net().route(kExtra, c.extra);
        FeedHost host;
        edition::KeptReading kept(device, device.stage().scheduler());
        news::FeedLoader loader(device.http(), host, kept);
        std::optional<std::vector<std::string>> got;
        bool failed = false;
        loader.laden(
            {kFeed, 0, kExtra, 20},
            [&](news::itemlijst items) {
                // Engaging the optional first keeps an empty list apart from no list at all: one
                // compares as an empty vector, the other as nullopt.
                got.emplace();
                for (const auto& it : items) got->emplace_back(it.titel());
            },
            [&] { failed = true; });
        EXPECT_EQ(device.net().requestsTo(kExtra).size(), 1U) << c.name;  // asked for with the feed
        device.advance(200);
        EXPECT_EQ(got, c.titles) << c.name;
        // Together with the check on got this pins the outcome to one callback: titles without a
        // failure, or a failure without titles.
        EXPECT_EQ(failed, !c.titles) << c.name;
    }
}

TEST(FeedLoaderAlone, NothingArrivesOnceTheLoaderIsGone) {
    sim::SimDevice device;
    device.net().route(kFeed, sim::Reply::ok(rssXml(rssItems(2, "Nieuws")), 50));
    FeedHost host;
    bool heard = false;
    {
        // The inner scope destroys the loader while its request is still open, as no simulated
        // time has passed. Both callbacks set heard, so either one would be noticed.
        edition::KeptReading kept(device, device.stage().scheduler());
        news::FeedLoader loader(device.http(), host, kept);
        loader.laden(
            {kFeed, 0, {}, 20}, [&](news::itemlijst) { heard = true; }, [&] { heard = true; });
    }
    device.advance(200);
    EXPECT_FALSE(heard);
}

}  // namespace
