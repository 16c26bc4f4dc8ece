// Two server instances on one PostgreSQL database behind HAProxy, one of them killed under load.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <set>
#include <thread>

#include "backend.h"
#include "haproxy_process.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// Each client runs in its own thread with its own connection, and the checks after the load walk
// the same range 0 to 11.
constexpr int clients = 12;
// Report n of client c carries the category number c * spacing + n, so that each is told apart.
constexpr long long spacing = 1000000;

// Every number a client sends is unique, so the rows left in the database can be compared with
// what was sent and what was answered. An acknowledged number must be stored. A stored number
// without an acknowledgement is allowed, because the kill can fall between the write and the
// reply.
TEST(Scale, KillingOneOfTwoInstancesLosesNoAcknowledgedReportAndStoresATipOnce) {
    TempDir dir;
    const Store db(Backend::postgres, dir.path() / "one");
    ServerProcess one(db, {"--trusted-proxies", "127.0.0.1"});
    auto options = db.options();
    options.insert(options.end(), {"--trusted-proxies", "127.0.0.1"});
    // The second instance has a data folder of its own but takes the options of the same store, so
    // the two share only the database.
    ServerProcess two(dir.path() / "two", options);
    const HaproxyProcess proxy(one.port(), two.port());

    // Slot c is written only by the thread of client c and read after the threads have joined, so
    // the two vectors need no lock.
    std::vector<long long> sent(clients, 0);
    std::vector<std::vector<long long>> acknowledged(clients);
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    {
        std::vector<std::jthread> load;
        for (int c = 0; c < clients; ++c) {
            load.emplace_back([&, c] {
                httplib::Client cli("127.0.0.1", proxy.port());
                cli.set_connection_timeout(2, 0);
                cli.set_read_timeout(5, 0);
                cli.set_keep_alive(true);
                while (!done) {
                    // The counter goes up whether or not the post succeeds, so this loop sends no
                    // number twice. The fifth report of client 3 carries 3 * 1000000 + 4 =
                    // 3000004.
                    const long long number = c * spacing + sent[c]++;
                    const auto res =
                        cli.Post("/app_bi.php",
                                 "sendRequest=categorie&categorie=" + std::to_string(number) +
                                     "&uitgave=13&platform=and&medium=SP&AppGUID=LOAD-" + std::to_string(c),
                                 "application/x-www-form-urlencoded");
                    if (res && res->status == 200 && res->body == "status=ok") {
                        acknowledged[c].push_back(number);
                        ++answered;
                    }
                }
            });
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (answered < 1000 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        one.kill();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Must be set before the block ends: the jthread destructors join there, and the loops
        // watch nothing but this flag.
        done = true;
    }

    std::set<long long> stored;
    long long rows = 0;
    for (const auto& row : db.rows("SELECT categorie FROM stats")) {
        stored.insert(std::stoll(row));
        ++rows;
    }
    EXPECT_EQ(rows, static_cast<long long>(stored.size())) << "a report stored twice";
    long long sentTotal = 0, acknowledgedTotal = 0;
    for (int c = 0; c < clients; ++c) {
        sentTotal += sent[c];
        acknowledgedTotal += static_cast<long long>(acknowledged[c].size());
        for (const auto number : acknowledged[c]) EXPECT_TRUE(stored.contains(number)) << number;
    }
    // Dividing gives the client back and the remainder its counter: 3000004 is client 3, report 4,
    // which is valid only if that client sent at least five.
    for (const auto number : stored) {
        const auto c = number / spacing;
        EXPECT_TRUE(c < clients && number % spacing < sent[static_cast<std::size_t>(c)])
            << number << " never sent";
    }
    std::cout << "sent " << sentTotal << ", acknowledged " << acknowledgedTotal << ", stored " << rows << " ("
              << 100.0 * static_cast<double>(acknowledgedTotal) / static_cast<double>(sentTotal)
              << "% acknowledged)\n";
    // Whole-number form of 95 percent: of 1000 sent, 950 acknowledged passes and 949 fails.
    EXPECT_GE(acknowledgedTotal * 100, sentTotal * 95);

    httplib::Client cli("127.0.0.1", proxy.port());
    cli.set_read_timeout(5, 0);
    const auto tip =
        cli.Post("/content_control_file.php",
                 "sendRequest=tip_artikel&titel=Na+de+storing&artikel=Alles+werkt&uitgave=13&AppGUID="
                 "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->status, 200);
    EXPECT_EQ(db.countRows("tips", "titel = 'Na de storing'"), 1);
}

}  // namespace
}  // namespace zdv::server::testing
