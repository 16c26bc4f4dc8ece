/*
 * Runs statements on one PostgreSQL connection through libpq, singly by step or as one pipelined
 * transaction by writeAll. Both turn their SQL into a named prepared statement on first use and
 * keep the name in a map that is valid only for the present session, so connect empties it.
 * Parameters pass through Bound, and answers come back as text that readValue turns into values.
 * Failures are sorted into outcomes that tell a lost connection, a broken transaction, a clash and
 * a plain error apart.
 */
#include "pg_connection.h"

#include <libpq-fe.h>

#include <charconv>

namespace zdv::server {
namespace {

// Type numbers of the columns read as numbers and as bytes (pg_type.oid).
constexpr Oid boolOid = 16, byteaOid = 17, int8Oid = 20, int2Oid = 21, int4Oid = 23;

struct ResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

bool succeeded(const Result& r) {
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// libpq's messages end with a newline.
std::string messageOf(PGconn* conn) {
    std::string text = conn ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Results are asked for in text form, so each value is parsed by its column's type. Types without
// a case, such as numeric or timestamps, stay the text the server sent.
DbValue readValue(const PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column)) return std::monostate{};
    const char* text = PQgetvalue(r, row, column);
    const auto length = static_cast<std::size_t>(PQgetlength(r, row, column));
    switch (PQftype(r, column)) {
        case int8Oid:
        case int4Oid:
        case int2Oid: {
            std::int64_t n = 0;
            std::from_chars(text, text + length, n);
            return n;
        }
        case boolOid:
            return std::int64_t{text[0] == 't' ? 1 : 0};
        case byteaOid: {
            std::size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            // The bytes are copied before libpq's buffer is freed; a null buffer gives an empty
            // blob.
            DbBlob blob{std::string(reinterpret_cast<const char*>(bytes), bytes ? size : 0)};
            PQfreemem(bytes);
            return blob;
        }
        default:
            return std::string(text, length);
    }
}

// Parameters as libpq takes them. Numbers go as text, which the server reads by the parameter's
// type; bytes go as they are.
struct Bound {
    // Holds the digits that values points to. It gets its full size at once and is never resized,
    // since moving its strings could leave those pointers dangling.
    std::vector<std::string> numbers;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;

    // Text and bytes are not copied: the pointers lead into params, which must outlive this
    // object. A value that is none of the three kinds keeps its null pointer, which libpq sends as
    // NULL.
    explicit Bound(const std::vector<DbValue>& params)
        : numbers(params.size()),
          values(params.size(), nullptr),
          lengths(params.size(), 0),
          formats(params.size(), 0) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
                numbers[i] = std::to_string(*n);
                values[i] = numbers[i].c_str();
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
            } else if (const auto* b = std::get_if<DbBlob>(&params[i])) {
                values[i] = b->bytes.data();
                lengths[i] = static_cast<int>(b->bytes.size());
                formats[i] = 1;
            }
        }
    }
    int count() const { return static_cast<int>(values.size()); }
};

void appendRows(const PGresult* r, std::vector<DbRow>& rows) {
    const int count = PQntuples(r), columns = PQnfields(r);
    for (int row = 0; row < count; ++row) {
        DbRow out;
        out.values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) out.values.push_back(readValue(r, row, c));
        rows.push_back(std::move(out));
    }
}

}  // namespace

std::string numberedPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int number = 0;
    bool quoted = false;
    for (const char c : sql) {
        // A doubled quote inside a literal flips this twice and so changes nothing. For example, a
        // = ? AND b = '?' AND c = ? becomes a = $1 AND b = '?' AND c = $2.
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$' + std::to_string(++number);
        } else {
            out += c;
        }
    }
    return out;
}

void PgConnection::Closer::operator()(pg_conn* c) const {
    PQfinish(c);
}

std::unique_ptr<PgConnection> PgConnection::open(const std::string& uri, std::string& error) {
    std::unique_ptr<PgConnection> connection(new PgConnection(uri));
    if (!connection->connect(error)) return nullptr;
    return connection;
}

PgConnection::~PgConnection() = default;

bool PgConnection::connect(std::string& error) {
    // The names belong to the old session; a new one knows none of them.
    statements_.clear();
    // Defaults for reaching the server over a network, which the URI may set otherwise (it is
    // read last, so its own settings win): a limit for connecting, and a connection whose peer
    // went silent is given up within seconds rather than when TCP gives up.
    const char* keys[] = {"connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          "dbname",
                          nullptr};
    const char* values[] = {"5", "10", "3", "3", "20000", uri_.c_str(), nullptr};
    conn_.reset(PQconnectdbParams(keys, values, 1));
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL: " + messageOf(conn_.get());
        conn_.reset();
        return false;
    }
    // Notices ("already exists, skipping" as the schema is made) are not for the server's output.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
    if (!run(PostgresDialect::sessionSettings, &error)) {
        // A session without its settings is not used: with the connection dropped, lost() stays
        // true until a reopen succeeds.
        conn_.reset();
        return false;
    }
    return true;
}

bool PgConnection::lost() const {
    return !conn_ || PQstatus(conn_.get()) != CONNECTION_OK;
}

bool PgConnection::reopen(std::string* error) {
    std::string message;
    const bool open = connect(message);
    if (!open && error) *error = message;
    return open;
}

bool PgConnection::run(const char* sql, std::string* error) {
    if (lost()) {
        if (error) *error = "the connection to PostgreSQL is lost";
        return false;
    }
    const Result r(PQexec(conn_.get(), sql));
    if (succeeded(r)) return true;
    if (error) *error = messageOf(conn_.get());
    return false;
}

// After an error inside an open transaction the server refuses further work until a rollback, so
// the whole of it is given up (aborted); outside one, only this statement failed.
StepOutcome PgConnection::failureOutcome() const {
    if (lost()) return StepOutcome::lost;
    return PQtransactionStatus(conn_.get()) == PQTRANS_INERROR ? StepOutcome::aborted : StepOutcome::failed;
}

const std::string* PgConnection::prepared(const std::string& sql, StepOutcome& failure) {
    if (const auto it = statements_.find(sql); it != statements_.end()) return &it->second;
    // Names count up with the map: s1, s2 and so on. A statement that could not be prepared is not
    // entered, so its name is used again for the next.
    std::string name = "s" + std::to_string(statements_.size() + 1);
    const Result r(PQprepare(conn_.get(), name.c_str(), numberedPlaceholders(sql).c_str(), 0, nullptr));
    if (!succeeded(r)) {
        failure = failureOutcome();
        return nullptr;
    }
    // The pointer stays good while more statements are added, as an unordered_map never moves its
    // elements; writeAll relies on this when it gathers the names.
    return &statements_.emplace(sql, std::move(name)).first->second;
}

StepOutcome PgConnection::step(const std::string& sql, const std::vector<DbValue>& params,
                               std::vector<DbRow>* rows) {
    if (lost()) return StepOutcome::lost;
    StepOutcome failure = StepOutcome::failed;
    const std::string* name = prepared(sql, failure);
    if (!name) return failure;
    const Bound bound(params);
    const Result r(PQexecPrepared(conn_.get(), name->c_str(), bound.count(), bound.values.data(),
                                  bound.lengths.data(), bound.formats.data(), 0));
    if (!succeeded(r)) return failureOutcome();
    if (rows) appendRows(r.get(), *rows);
    return StepOutcome::done;
}

bool PgConnection::send(const std::string& name, const std::vector<DbValue>& params) {
    // libpq copies the values as it queues them.
    const Bound bound(params);
    return PQsendQueryPrepared(conn_.get(), name.c_str(), bound.count(), bound.values.data(),
                               bound.lengths.data(), bound.formats.data(), 0) == 1;
}

StepOutcome PgConnection::receive(std::vector<DbRow>* rows) {
    const Result r(PQgetResult(conn_.get()));
    if (!r) return StepOutcome::lost;
    // Each statement's answer ends with an empty one.
    while (PGresult* more = PQgetResult(conn_.get())) PQclear(more);
    const auto status = PQresultStatus(r.get());
    // Skipped because an earlier statement since the last sync point failed; that one's answer
    // carries the error.
    if (status == PGRES_PIPELINE_ABORTED) return StepOutcome::aborted;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (lost()) return StepOutcome::lost;
        // serialization_failure and deadlock_detected: the transaction, not the write, is at fault.
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        const std::string_view code = state ? state : "";
        return code == "40001" || code == "40P01" ? StepOutcome::clash : StepOutcome::failed;
    }
    if (rows) appendRows(r.get(), *rows);
    return StepOutcome::done;
}

Transaction PgConnection::writeAll(const std::vector<WriteStatement>& statements,
                                   std::vector<Written>& written) {
    // Answers are read after every few writes, so that they never pile up unread on either side.
    constexpr std::size_t chunk = 256;
    // An entry turns to done when its own statement succeeds, even if the transaction is rolled
    // back later, so it counts only when the returned outcome is done.
    written.assign(statements.size(), {});
    if (lost()) return {StepOutcome::lost};
    // Prepared first, one by one: a write that cannot be prepared is at fault alone.
    std::vector<const std::string*> names;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        StepOutcome failure = StepOutcome::failed;
        const std::string* name = prepared(statements[i].sql, failure);
        // The transaction has not begun yet, so there is nothing to roll back; i tells the caller
        // which write is at fault.
        if (!name) return {failure == StepOutcome::lost ? StepOutcome::lost : StepOutcome::aborted, i};
        names.push_back(name);
    }
    PGconn* conn = conn_.get();
    if (PQenterPipelineMode(conn) != 1) return {StepOutcome::failed};
    const auto plain = [conn](const char* sql) {
        return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    Transaction outcome{StepOutcome::done};
    bool sent = plain(PostgresDialect::beginWrite);
    bool begun = false;
    std::vector<DbRow> rows;
    // The + 1 lets an empty batch through once, to open and commit an empty transaction. With 600
    // statements the rounds cover 0 to 255, 256 to 511 and 512 to 599.
    for (std::size_t start = 0; sent && outcome.outcome == StepOutcome::done && start < statements.size() + 1;
         start += chunk) {
        const std::size_t end = std::min(start + chunk, statements.size());
        for (std::size_t i = start; sent && i < end; ++i) sent = send(*names[i], statements[i].params);
        const bool last = end == statements.size();
        // COMMIT goes out before the last chunk's answers are read. Should a write in that chunk
        // fail, the server skips everything up to the sync point, COMMIT included, so no part of
        // the batch is kept.
        if (last) sent = sent && plain("COMMIT");
        sent = sent && PQpipelineSync(conn) == 1;
        if (!sent) break;
        // Answers come in the order of sending, so the very first one is that of beginWrite.
        if (!begun) {
            begun = true;
            if (const auto b = receive(nullptr); b != StepOutcome::done)
                outcome = {b == StepOutcome::lost ? b : StepOutcome::failed};
        }
        // The chunk's answers are read on even after a failure, or later reads would take the
        // leftovers for their own.
        for (std::size_t i = start; i < end; ++i) {
            rows.clear();
            const auto o = receive(&rows);
            if (o == StepOutcome::done) {
                written[i] = {o, rows.empty() ? 0 : rows.front().integer(0)};
            } else if (o == StepOutcome::lost || o == StepOutcome::clash) {
                outcome = {o};
            } else if (o == StepOutcome::failed && outcome.outcome == StepOutcome::done) {
                // Only the first failure is kept, with its index; the writes skipped after it
                // answer aborted and change nothing here.
                outcome = {StepOutcome::aborted, i};
            }
        }
        if (last) {
            const auto c = receive(nullptr);
            if (outcome.outcome == StepOutcome::done && c != StepOutcome::done)
                outcome = {c == StepOutcome::lost || c == StepOutcome::clash ? c : StepOutcome::failed};
        }
        // A sync point's result has no empty one after it, so receive(), which reads on until an
        // empty result, cannot be used for it.
        const Result syncPoint(PQgetResult(conn));
        if (!syncPoint || PQresultStatus(syncPoint.get()) != PGRES_PIPELINE_SYNC)
            outcome = {StepOutcome::lost};
        if (last) break;
    }
    if (!sent || lost()) return {StepOutcome::lost};
    PQexitPipelineMode(conn);
    // Pipeline mode has to be left first, as PQexec, which run uses, does not work within it. A
    // COMMIT that clashed has already ended the transaction, and then no rollback is sent.
    if (outcome.outcome != StepOutcome::done && PQtransactionStatus(conn) != PQTRANS_IDLE) run("ROLLBACK");
    return outcome;
}

}  // namespace zdv::server
