#pragma once

namespace zdv::server {

// How a statistics report is stored: received_at, kind, uitgave, platform, medium, app_guid,
// categorie, advertentie, tijd.
inline constexpr const char* statsInsert =
    "INSERT INTO stats(received_at, kind, uitgave, platform, medium, app_guid, categorie, advertentie, "
    "tijd) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

}  // namespace zdv::server
