// The e-mail fields of the reports: addresses that once kept a worker busy for minutes each.
#include <gtest/gtest.h>

#include <thread>

#include "backend.h"
#include "server_process.h"
#include "tests/text/hostile_addresses.h"

namespace zdv::server::testing {
namespace {

std::string encoded(const std::string& address) {
    std::string out;
    for (const char c : address) out += c == '@' ? std::string("%40") : std::string(1, c);
    return out;
}

class EmailCheck : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, EmailCheck, bothBackends, backendName);

// More requests at once than the server has workers; each is answered (the client gives up after
// a few seconds, far above what an answer needs) and only the good addresses are kept.
TEST_P(EmailCheck, HostileAddressesAreAnsweredAndOnlyGoodOnesKept) {
    TempDir dir;
    const auto& db = store(dir.path());
    ServerProcess server(db);
    std::vector<testing_support::HostileAddress> table{{"lezer@vevuzu.nl", true}};
    for (const auto& h : testing_support::hostileAddresses())
        if (h.address.size() <= 100) table.push_back(h);
    std::vector<int> status(table.size() * 3, 0);
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < status.size(); ++i) {
        senders.emplace_back([&, i] {
            auto cli = server.client(5);
            const auto& h = table[i % table.size()];
            const auto res =
                cli.Post("/hier_adverteren.php", "bnaam=Piet&uitgave=13&email=" + encoded(h.address),
                         "application/x-www-form-urlencoded");
            status[i] = res ? res->status : -1;
        });
    }
    for (auto& t : senders) t.join();
    long long kept = 0;
    for (std::size_t i = 0; i < status.size(); ++i) {
        const auto& h = table[i % table.size()];
        EXPECT_EQ(status[i], h.ok ? 200 : 400) << h.address;
        kept += h.ok ? 1 : 0;
    }
    EXPECT_EQ(db.countRows("enquiries"), kept);
    const auto health = server.client(5).Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace zdv::server::testing
