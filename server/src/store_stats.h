#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db.h"

// The statistics reports (table stats).
namespace zdv::server::store {

struct StatsReport {
    std::string receivedAt;
    std::string kind;
    DbValue uitgave;
    std::string platform;
    std::string medium;
    std::string appGuid;
    DbValue categorie;  // each kind has some of these three
    DbValue advertentie;
    DbValue tijd;
};

// Queued with the other writes; done is told once it is committed (see Db::submit).
void addStatsReport(Db& db, const StatsReport& report, std::function<void(DbWrite)> done);
// The same, returning once it is committed.
DbWrite addStatsReport(Db& db, const StatsReport& report);

struct KindTotal {
    std::string kind;
    std::int64_t reports = 0;
    std::int64_t seconds = 0;  // tijd, summed
};
// By kind, in the kinds' order.
std::vector<KindTotal> totalsByKind(Db& db);

struct CategoryOpens {
    std::int64_t categorie = 0;
    std::int64_t opens = 0;
};
// Most opened first.
std::vector<CategoryOpens> categoryOpens(Db& db);

struct AdViews {
    std::int64_t advertentie = 0;
    std::int64_t views = 0;
    std::int64_t seconds = 0;
};
// By advertisement number.
std::vector<AdViews> adViews(Db& db);

// Devices that sent any report.
std::int64_t reportingDevices(Db& db);

}  // namespace zdv::server::store
