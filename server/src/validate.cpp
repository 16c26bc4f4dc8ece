/*
 * Checks the forms sent to the server and answers for the write that follows. acceptForm reads the
 * body and runs checkFields for each rule set, stopping at the first problem with the refusal
 * already written. The route can then turn fields into values with numberField, and replyStored
 * translates the outcome of the write into a status.
 */
#include "validate.h"

#include <algorithm>

#include "text.h"

namespace zdv::server {
namespace {

// Called with a non-empty value, as checkFields deals with empty ones first.
bool fits(FieldKind kind, const std::string& value, std::span<const char* const> choices) {
    switch (kind) {
        case FieldKind::text:
            return true;
        case FieldKind::digits:
            return isDigits(value);
        case FieldKind::email:
            return isEmailAddress(value);
        case FieldKind::guid:
            // Letters, digits and dashes; checked on every statistics report, so without a regex.
            return !value.empty() && value.size() <= 64 &&
                   std::all_of(value.begin(), value.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              c == '-';
                   });
        case FieldKind::oneOf:
            // The match is exact, including case; a oneOf rule without choices refuses every
            // value.
            return std::any_of(choices.begin(), choices.end(), [&](const char* c) { return value == c; });
    }
    return false;
}

}  // namespace

// Text that does not parse also becomes NULL, the same as an absent field, so the digits rule has
// to run beforehand to tell them apart.
DbValue numberField(const Form& form, const char* name) {
    const auto value = parseInteger(field(form, name));
    return value ? DbValue{std::int64_t{*value}} : DbValue{};
}

// Reads the form and checks it; on failure the refusal is already in the response.
std::optional<Form> acceptForm(const Request& req, Response& res,
                               std::initializer_list<std::span<const FieldRule>> ruleSets) {
    auto form = readForm(req, maxFormBody);
    if (!form) {
        // readForm gives no reason for failing, so the body size decides: above the limit is 413,
        // otherwise 415.
        refuse(res, req.body.size() > maxFormBody ? 413 : 415, "verwacht een formulier (hoogstens 256 kB)");
        return std::nullopt;
    }
    // Rule sets run in the order given, and only the first problem is reported.
    for (const auto rules : ruleSets) {
        if (const auto problem = checkFields(*form, rules)) {
            refuse(res, 400, *problem);
            return std::nullopt;
        }
    }
    return form;
}

void replyStored(Response& res, const DbWrite& write) {
    // Busy and unavailable are passing conditions, so both tell the client to retry after one
    // second.
    if (write.outcome == DbWrite::Outcome::busy) {
        res.set_header("Retry-After", "1");
        return refuse(res, 503, "de server is druk, probeer het zo opnieuw");
    }
    if (write.outcome == DbWrite::Outcome::unavailable) {
        res.set_header("Retry-After", "1");
        return refuse(res, 503, "de database is even niet bereikbaar, probeer het zo opnieuw");
    }
    if (!write) return refuse(res, 500, "kon niet worden bewaard");
    // sendVariables' "status=ok", spelled out: the database writer builds this for every report.
    res.status = 200;
    res.set_content("status=ok", "application/x-www-form-urlencoded");
}

std::optional<std::string> checkFields(const Form& form, std::span<const FieldRule> rules) {
    for (const auto& rule : rules) {
        const std::string value = field(form, rule.name);
        // Must come before the other checks: an empty optional guid would otherwise be refused as
        // invalid.
        if (value.empty()) {
            if (rule.required) return std::string("veld ") + rule.name + " ontbreekt";
            continue;
        }
        // Counted in code points: "één" is 3 long although it takes 5 bytes, and a value of
        // exactly maxLength passes.
        if (utf8Length(value) > rule.maxLength) return std::string("veld ") + rule.name + " is te lang";
        if (!fits(rule.kind, value, rule.choices)) return std::string("veld ") + rule.name + " is ongeldig";
    }
    return std::nullopt;
}

}  // namespace zdv::server
