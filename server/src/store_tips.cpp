/*
 * Reads and writes the tips table and adds rows to tip_alerts through the Db each call is given,
 * keeping no state in between. A tip becomes public once markTipPublished has set published_at:
 * the queries for readers and photoPublished select on that column, while tipsForEditors returns
 * both kinds with a flag. Rows are turned into structs by column position, so a SELECT and the
 * code that reads its rows must change together.
 */
#include "store_tips.h"

namespace zdv::server::store {
namespace {

// Ends inside an open WHERE, so a caller can append " AND ..." or " ORDER BY ...". For a tip whose
// illu is NULL the uploads subqueries match nothing and count 0.
constexpr const char* publishedColumns =
    "SELECT t.id, t.titel, t.artikel, t.published_at, COALESCE(t.illu, 0), "
    "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'k'), "
    "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'g') "
    "FROM tips t WHERE t.published_at IS NOT NULL";

PublishedTip toPublished(const DbRow& r) {
    return {r.integer(0), r.text(1),        r.text(2),       r.integer(3),
            r.integer(4), r.integer(5) > 0, r.integer(6) > 0};
}

}  // namespace

// The check for a resend is part of the insert, so one statement both looks and writes. Of the
// fourteen values the first nine fill the row and the last five feed the check, in that order.
// With resentSince at 900, an equal tip received at 900 or later stops the insert; one received at
// 899 does not.
DbWrite addTip(Db& db, const NewTip& t, TimePoint now, TimePoint resentSince) {
    const auto* illuId = std::get_if<std::int64_t>(&t.illu);
    // No photo may be stored as NULL or 0, and in SQL NULL equals nothing, so both sides of the
    // comparison are brought to 0.
    const std::int64_t sameIllu = illuId ? *illuId : 0;
    // The casts give the selected numbers their type where the database would otherwise take them
    // for text.
    return db.execute(
        "INSERT INTO tips(received_at, received_unix, titel, artikel, app_guid, uitgave, illu, tipnaam, "
        "tipemail) SELECT ?, CAST(? AS BIGINT), ?, ?, ?, CAST(? AS BIGINT), CAST(? AS BIGINT), ?, ? "
        "WHERE NOT EXISTS (SELECT 1 FROM tips WHERE app_guid = ? AND titel = ? AND artikel = ? AND "
        "COALESCE(illu, 0) = ? AND received_unix >= ?)",
        {formatStamp(now), std::int64_t{unixSeconds(now)}, t.titel, t.artikel, t.appGuid, t.uitgave, t.illu,
         t.tipnaam, t.tipemail, t.appGuid, t.titel, t.artikel, sameIllu,
         std::int64_t{unixSeconds(resentSince)}});
}

bool tipExists(Db& db, std::int64_t id) {
    return !db.query("SELECT 1 FROM tips WHERE id = ?", {id}).empty();
}

// The IS NULL condition keeps the first publication time: a second call for the same tip changes
// no row, nor does an unknown id.
DbWrite markTipPublished(Db& db, std::int64_t id, std::int64_t at) {
    return db.execute("UPDATE tips SET published_at = ? WHERE id = ? AND published_at IS NULL", {at, id});
}

bool photoPublished(Db& db, std::int64_t illuId) {
    return !db.query("SELECT 1 FROM tips WHERE illu = ? AND published_at IS NOT NULL", {illuId}).empty();
}

std::vector<TipForEditors> tipsForEditors(Db& db) {
    std::vector<TipForEditors> out;
    for (const auto& r : db.query(
             "SELECT t.id, t.received_at, t.titel, t.artikel, t.tipnaam, t.tipemail, COALESCE(t.illu, 0), "
             "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'k'), "
             "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'g'), "
             "CASE WHEN t.published_at IS NULL THEN 0 ELSE 1 END FROM tips t ORDER BY t.id DESC LIMIT 200"))
        out.push_back({r.integer(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.integer(6),
                       r.integer(7) > 0, r.integer(8) > 0, r.integer(9) != 0});
    return out;
}

std::vector<PublishedTip> latestPublishedTips(Db& db) {
    std::vector<PublishedTip> out;
    // Tips with the same published_at are ordered by id, so the cut at 50 falls in the same place
    // each time.
    for (const auto& r :
         db.query(std::string(publishedColumns) + " ORDER BY t.published_at DESC, t.id DESC LIMIT 50"))
        out.push_back(toPublished(r));
    return out;
}

std::optional<PublishedTip> findPublishedTip(Db& db, std::int64_t id) {
    // A tip that exists but is not published gives nullopt, just like an unknown id.
    const auto rows = db.query(std::string(publishedColumns) + " AND t.id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return toPublished(rows.front());
}

DbWrite addTipAlert(Db& db, const std::string& receivedAt, const std::string& titel, const DbValue& uitgave) {
    return db.execute("INSERT INTO tip_alerts(received_at, titel, uitgave) VALUES (?, ?, ?)",
                      {receivedAt, titel, uitgave});
}

}  // namespace zdv::server::store
