/*
 * Writes statistics reports to the stats table and computes totals from it. Both forms of
 * addStatsReport send the same row through the same insert and differ in whether the caller waits.
 * The totals are computed by the database on each call, with nothing kept in memory.
 */
#include "store_stats.h"

namespace zdv::server::store {
namespace {

// The values stand in the order of insert's column list. A new column has to be added here, in
// that list and in the count of 9.
std::vector<DbValue> row(const StatsReport& r) {
    return {r.receivedAt, r.kind,      r.uitgave,     r.platform, r.medium,
            r.appGuid,    r.categorie, r.advertentie, r.tijd};
}

// Reports come by the thousand a second: the writer joins the rows of a batch.
constexpr RowInsert insert{
    "INSERT INTO stats(received_at, kind, uitgave, platform, medium, app_guid, categorie, advertentie, tijd) "
    "VALUES ",
    9};

}  // namespace

void addStatsReport(Db& db, const StatsReport& report, std::function<void(DbWrite)> done) {
    db.submitRow(insert, row(report), std::move(done));
}

DbWrite addStatsReport(Db& db, const StatsReport& report) {
    return db.executeRow(insert, row(report));
}

// SUM gives NULL for a kind whose reports all lack tijd; COALESCE makes that 0.
std::vector<KindTotal> totalsByKind(Db& db) {
    std::vector<KindTotal> out;
    for (const auto& r :
         db.query("SELECT kind, COUNT(*), COALESCE(SUM(tijd), 0) FROM stats GROUP BY kind ORDER BY kind"))
        out.push_back({r.text(0), r.integer(1), r.integer(2)});
    return out;
}

// Categories with equal counts come in no fixed order.
std::vector<CategoryOpens> categoryOpens(Db& db) {
    std::vector<CategoryOpens> out;
    for (const auto& r : db.query("SELECT categorie, COUNT(*) FROM stats WHERE kind = 'categorie' "
                                  "GROUP BY categorie ORDER BY COUNT(*) DESC"))
        out.push_back({r.integer(0), r.integer(1)});
    return out;
}

std::vector<AdViews> adViews(Db& db) {
    std::vector<AdViews> out;
    for (const auto& r : db.query("SELECT advertentie, COUNT(*), COALESCE(SUM(tijd), 0) FROM stats "
                                  "WHERE kind = 'advertentie' GROUP BY advertentie ORDER BY advertentie"))
        out.push_back({r.integer(0), r.integer(1), r.integer(2)});
    return out;
}

// Repeated reports count once: three reports from two values of app_guid give 2.
std::int64_t reportingDevices(Db& db) {
    const auto rows = db.query("SELECT COUNT(DISTINCT app_guid) FROM stats");
    return rows.empty() ? 0 : rows.front().integer(0);
}

}  // namespace zdv::server::store
