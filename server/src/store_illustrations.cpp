/*
 * Stores registered illustrations and the pictures uploaded for them, as single SQL statements. A
 * registration is found by its tcode, where the highest id wins when there are several, or
 * directly by id. Pictures hang on that id together with a one-letter size, and this pair names at
 * most one upload.
 */
#include "store_illustrations.h"

namespace zdv::server::store {

// The check and the insert are one statement. With resentSince at 1000, a row with the same tcode
// registered at 1000 stops the insert, one at 999 does not; a row whose registered_at is NULL
// never does.
DbWrite registerIllustration(Db& db, const NewIllustration& i, TimePoint now, TimePoint resentSince) {
    // The casts give the selected numbers their type where the database would otherwise take them
    // for text.
    return db.execute(
        "INSERT INTO illustrations(received_at, registered_at, tcode, beschrijving, b_url, gebruiker, "
        "partner, uitgave, upload_key) SELECT ?, CAST(? AS BIGINT), ?, ?, ?, ?, ?, CAST(? AS BIGINT), ? "
        "WHERE NOT EXISTS (SELECT 1 FROM illustrations WHERE tcode = ? AND registered_at >= ?)",
        {formatStamp(now), std::int64_t{unixSeconds(now)}, i.tcode, i.beschrijving, i.bUrl, i.gebruiker,
         i.partner, i.uitgave, i.uploadKey, i.tcode, std::int64_t{unixSeconds(resentSince)}});
}

// Uses the same inclusive time bound as registerIllustration, so with the same moment it finds the
// row that made a resend write nothing.
std::string registeredKey(Db& db, const std::string& tcode, TimePoint since) {
    const auto rows = db.query(
        "SELECT upload_key FROM illustrations WHERE tcode = ? AND registered_at >= ? ORDER BY id DESC LIMIT "
        "1",
        {tcode, std::int64_t{unixSeconds(since)}});
    return rows.empty() ? std::string() : rows.front().text(0);
}

// Has no time bound, unlike registeredKey, so an old registration is found too.
std::optional<std::int64_t> newestIllustration(Db& db, const std::string& tcode) {
    const auto rows =
        db.query("SELECT id FROM illustrations WHERE tcode = ? ORDER BY id DESC LIMIT 1", {tcode});
    if (rows.empty()) return std::nullopt;
    return rows.front().integer(0);
}

bool illustrationExists(Db& db, std::int64_t id) {
    return !db.query("SELECT id FROM illustrations WHERE id = ?", {id}).empty();
}

// An id without a row is no SQL error, the update just changes nothing; illustrationExists can
// tell beforehand.
DbWrite setIllustrationLinks(Db& db, std::int64_t id, const std::string& smallPic,
                             const std::string& largePic) {
    return db.execute("UPDATE illustrations SET smallpic = ?, largepic = ? WHERE id = ?",
                      {smallPic, largePic, id});
}

std::optional<Registration> findRegistration(Db& db, std::int64_t id) {
    const auto rows = db.query("SELECT registered_at, upload_key FROM illustrations WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    Registration r;
    // Read by type, so that NULL leaves at empty instead of passing for a time.
    if (const auto* at = std::get_if<std::int64_t>(&rows.front().values.at(0))) r.at = *at;
    r.uploadKey = rows.front().text(1);
    return r;
}

std::optional<std::string> uploadDigest(Db& db, std::int64_t illuId, char size) {
    const auto rows =
        db.query("SELECT digest FROM uploads WHERE illu_id = ? AND size = ?", {illuId, std::string(1, size)});
    if (rows.empty()) return std::nullopt;
    return rows.front().text(0);
}

// A plain INSERT: a second picture for the same illustration and size breaks the primary key and
// fails. Replacing one takes removeUpload first. u is taken by value so that data can be moved out
// of it.
DbWrite addUpload(Db& db, NewUpload u) {
    return db.execute(
        "INSERT INTO uploads(illu_id, size, file_name, bytes, received_at, data, digest) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {u.illuId, std::string(1, u.size), u.fileName, u.bytes, u.receivedAt, std::move(u.data), u.digest});
}

// Frees the slot: uploadDigest and findUpload then find nothing, and addUpload can succeed again.
DbWrite removeUpload(Db& db, std::int64_t illuId, char size) {
    return db.execute("DELETE FROM uploads WHERE illu_id = ? AND size = ?", {illuId, std::string(1, size)});
}

std::optional<std::string> findUpload(Db& db, std::int64_t illuId, char size) {
    const auto rows =
        db.query("SELECT data FROM uploads WHERE illu_id = ? AND size = ?", {illuId, std::string(1, size)});
    if (rows.empty()) return std::nullopt;
    return rows.front().text(0);
}

}  // namespace zdv::server::store
