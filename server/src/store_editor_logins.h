#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db.h"

// Wrong guesses at the editors' password, by client (table editor_logins).
namespace zdv::server::store {

// Until when (seconds since 1970) the client is held off; nothing when it has no wrong guesses.
std::optional<std::int64_t> loginsHeldUntil(Db& db, const std::string& client);
void forgetWrongGuesses(Db& db, const std::string& client);
// Counts one more; the client's wrong guesses so far, 0 when they cannot be read.
std::int64_t countWrongGuess(Db& db, const std::string& client);
// Holds the client off until then, unless it is held longer already.
void holdLoginsUntil(Db& db, const std::string& client, std::int64_t until);

}  // namespace zdv::server::store
