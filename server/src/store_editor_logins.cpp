/*
 * Keeps one row per client with its number of wrong guesses and the time its logins are held off
 * until. countWrongGuess has to come before holdLoginsUntil, which updates a row but never makes
 * one; forgetWrongGuesses drops the count and the hold together.
 */
#include "store_editor_logins.h"

namespace zdv::server::store {

std::optional<std::int64_t> loginsHeldUntil(Db& db, const std::string& client) {
    const auto rows = db.query("SELECT blocked_until FROM editor_logins WHERE client = ?", {client});
    if (rows.empty()) return std::nullopt;
    // A client with wrong guesses but no hold yet gives 0, a time long past.
    return rows.front().integer(0);
}

void forgetWrongGuesses(Db& db, const std::string& client) {
    db.execute("DELETE FROM editor_logins WHERE client = ?", {client});
}

std::int64_t countWrongGuess(Db& db, const std::string& client) {
    // One statement adds the row or raises its count, so simultaneous guesses are not lost.
    db.execute(
        "INSERT INTO editor_logins(client, failures, blocked_until) VALUES (?, 1, 0) "
        "ON CONFLICT(client) DO UPDATE SET failures = editor_logins.failures + 1",
        {client});
    const auto rows = db.query("SELECT failures FROM editor_logins WHERE client = ?", {client});
    return rows.empty() ? 0 : rows.front().integer(0);
}

void holdLoginsUntil(Db& db, const std::string& client, std::int64_t until) {
    db.execute("UPDATE editor_logins SET blocked_until = ? WHERE client = ? AND blocked_until < ?",
               {until, client, until});
}

}  // namespace zdv::server::store
