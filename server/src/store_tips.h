#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "db.h"

// Readers' tips (table tips) and the short alerts to the editors (table tip_alerts).
namespace zdv::server::store {

struct NewTip {
    std::string titel;
    std::string artikel;
    std::string appGuid;
    DbValue uitgave;
    DbValue illu;  // an illustration's number, 0 or empty: no photo
    DbValue tipnaam;
    DbValue tipemail;
};

// Stored at now, unless the same device sent the same tip since resentSince: a resend, which
// writes nothing and is answered as stored.
DbWrite addTip(Db& db, const NewTip& tip, TimePoint now, TimePoint resentSince);
bool tipExists(Db& db, std::int64_t id);
// Only a tip not yet published gets the time.
DbWrite markTipPublished(Db& db, std::int64_t id, std::int64_t at);
// Whether a published tip shows this illustration's photo.
bool photoPublished(Db& db, std::int64_t illuId);

// A tip as the editors see it, with which of its pictures came.
struct TipForEditors {
    std::int64_t id = 0;
    std::string receivedAt;
    std::string titel;
    std::string artikel;
    std::string tipnaam;
    std::string tipemail;
    std::int64_t illu = 0;
    bool smallPicture = false;
    bool largePicture = false;
    bool published = false;
};
// The newest 200.
std::vector<TipForEditors> tipsForEditors(Db& db);

// A published tip as readers see it.
struct PublishedTip {
    std::int64_t id = 0;
    std::string titel;
    std::string artikel;
    std::int64_t publishedAt = 0;
    std::int64_t illu = 0;
    bool smallPicture = false;
    bool largePicture = false;
};
// The newest 50, by publication.
std::vector<PublishedTip> latestPublishedTips(Db& db);
std::optional<PublishedTip> findPublishedTip(Db& db, std::int64_t id);

DbWrite addTipAlert(Db& db, const std::string& receivedAt, const std::string& titel, const DbValue& uitgave);

}  // namespace zdv::server::store
