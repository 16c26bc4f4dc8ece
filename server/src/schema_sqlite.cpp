#include "dialect.h"

namespace zdv::server {

// Times are seconds since 1970 (UTC), so that windows compare as numbers.
const Schema SqliteDialect::schema{
    SchemaStep{R"sql(
CREATE TABLE IF NOT EXISTS stats (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, kind TEXT NOT NULL, uitgave INTEGER NOT NULL,
  platform TEXT NOT NULL, medium TEXT NOT NULL, app_guid TEXT NOT NULL,
  categorie INTEGER, advertentie INTEGER, tijd INTEGER);
CREATE TABLE IF NOT EXISTS illustrations (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, tcode TEXT NOT NULL, beschrijving TEXT NOT NULL,
  b_url TEXT NOT NULL, gebruiker TEXT NOT NULL, partner TEXT NOT NULL, uitgave INTEGER NOT NULL,
  smallpic TEXT, largepic TEXT);
CREATE INDEX IF NOT EXISTS illustrations_tcode ON illustrations(tcode);
CREATE TABLE IF NOT EXISTS uploads (
  illu_id INTEGER NOT NULL REFERENCES illustrations(id), size TEXT NOT NULL, file_name TEXT NOT NULL,
  bytes INTEGER NOT NULL, received_at TEXT NOT NULL, PRIMARY KEY (illu_id, size));
CREATE TABLE IF NOT EXISTS tips (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, titel TEXT NOT NULL, artikel TEXT NOT NULL,
  app_guid TEXT NOT NULL, uitgave INTEGER NOT NULL, illu INTEGER, tipnaam TEXT, tipemail TEXT);
CREATE TABLE IF NOT EXISTS tip_alerts (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, titel TEXT NOT NULL, uitgave INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS enquiries (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, bnaam TEXT NOT NULL, naam TEXT NOT NULL,
  tel TEXT NOT NULL, email TEXT NOT NULL, uitgave INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tweets (
  id INTEGER PRIMARY KEY, created_at INTEGER NOT NULL, name TEXT NOT NULL, text TEXT NOT NULL,
  in_reply_to TEXT);
)sql"},
    // The picture's bytes, where the back end keeps them in the database instead of in files.
    SchemaStep{nullptr, "uploads", "data", "BLOB"},
    // Failed guesses at the editors' password, by client, and until when it is held off.
    SchemaStep{R"sql(
CREATE TABLE IF NOT EXISTS editor_logins (
  client TEXT PRIMARY KEY, failures INTEGER NOT NULL, blocked_until INTEGER NOT NULL);
)sql"},
    // When illu_basis came: uploads are taken for 30 minutes.
    SchemaStep{nullptr, "illustrations", "registered_at", "INTEGER"},
    // A resent tip is recognised within 24 hours of this.
    SchemaStep{nullptr, "tips", "received_unix", "INTEGER"},
    // Set once the editors publish the tip; empty: private.
    SchemaStep{nullptr, "tips", "published_at", "INTEGER"},
    // Handed to the app that registered the illustration: only its uploads are taken.
    SchemaStep{nullptr, "illustrations", "upload_key", "TEXT"},
    // The SHA-256 of a stored picture, so that the same bytes sent again are known as stored.
    SchemaStep{nullptr, "uploads", "digest", "TEXT"},
};

}  // namespace zdv::server
