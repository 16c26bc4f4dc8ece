/*
 * Default batch write: runs a batch's statements through step() inside one transaction and reports
 * the outcome of the whole and of the single writes.
 */
#include "connection.h"

namespace zdv::server {

Transaction Connection::writeAll(const std::vector<WriteStatement>& statements,
                                 std::vector<Written>& written) {
    written.assign(statements.size(), {});
    // SQLite takes its write lock here already, not at the first write.
    const auto begun = step(dialect() == Dialect::sqlite ? "BEGIN IMMEDIATE" : "BEGIN", {});
    if (begun != StepOutcome::done)
        return {begun == StepOutcome::lost ? StepOutcome::lost : StepOutcome::failed};
    std::vector<DbRow> rows;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // step() appends, so without this the row id below could come from an earlier statement's
        // row.
        rows.clear();
        const auto outcome = step(statements[i].sql, statements[i].params, &rows);
        if (outcome == StepOutcome::lost) return {StepOutcome::lost};
        if (outcome == StepOutcome::aborted) {
            if (step("ROLLBACK", {}) == StepOutcome::lost) return {StepOutcome::lost};
            // The index lets the caller leave this write out and run the rest again.
            return {StepOutcome::aborted, i};
        }
        // A write that failed on its own is undone alone; the others still count.
        written[i] = {outcome, rows.empty() ? lastRowId() : rows.front().integer(0)};
    }
    const auto committed = step("COMMIT", {});
    if (committed == StepOutcome::done || committed == StepOutcome::lost) return {committed};
    step("ROLLBACK", {});
    return {StepOutcome::failed};
}

}  // namespace zdv::server
