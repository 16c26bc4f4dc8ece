#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "clock.h"
#include "db.h"

// The illustrations a reader registers for a tip's photo (table illustrations) and the pictures
// uploaded for them (table uploads).
namespace zdv::server::store {

struct NewIllustration {
    std::string tcode;
    std::string beschrijving;
    std::string bUrl;
    std::string gebruiker;
    std::string partner;
    DbValue uitgave;
    std::string uploadKey;  // handed to the app: only its uploads are taken
};

// Registered at now, unless the same code was registered since resentSince: a resend, which
// writes nothing and is answered as stored.
DbWrite registerIllustration(Db& db, const NewIllustration& illustration, TimePoint now,
                             TimePoint resentSince);
// The key of the newest registration with this code since then; empty when there is none.
std::string registeredKey(Db& db, const std::string& tcode, TimePoint since);
// The newest illustration registered with this code.
std::optional<std::int64_t> newestIllustration(Db& db, const std::string& tcode);
bool illustrationExists(Db& db, std::int64_t id);
// The addresses the app gives for the small and the large picture.
DbWrite setIllustrationLinks(Db& db, std::int64_t id, const std::string& smallPic,
                             const std::string& largePic);

struct Registration {
    std::optional<std::int64_t> at;  // seconds since 1970; empty for rows from before it was kept
    std::string uploadKey;           // empty for rows from before there were keys
};
std::optional<Registration> findRegistration(Db& db, std::int64_t id);

// size: 'k' small, 'g' large.
struct NewUpload {
    std::int64_t illuId = 0;
    char size = 'k';
    std::string fileName;
    std::int64_t bytes = 0;
    std::string receivedAt;
    DbValue data;        // the bytes where the database keeps pictures, else empty
    std::string digest;  // SHA-256 of the bytes, hex
};

// The digest of the picture taken for the slot; nothing when none was.
std::optional<std::string> uploadDigest(Db& db, std::int64_t illuId, char size);
// Fails (outcome failed) when the picture was taken already.
DbWrite addUpload(Db& db, NewUpload upload);
DbWrite removeUpload(Db& db, std::int64_t illuId, char size);
// Nothing when no such picture was taken; else its bytes where the database keeps them, or empty.
std::optional<std::string> findUpload(Db& db, std::int64_t illuId, char size);

}  // namespace zdv::server::store
