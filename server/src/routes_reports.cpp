/*
 * Takes in what the app sends: usage statistics, tips, tip alerts and advertising enquiries. Each
 * handler has acceptForm check the body against a table of field rules, stops if that fails, and
 * passes the values to the store. Tips, alerts and enquiries are answered from the store's result
 * before the handler returns. Statistics are answered later, through a Reply that travels with the
 * report to the database writer.
 */
#include <array>

#include "reply.h"
#include "routes.h"
#include "store_enquiries.h"
#include "store_illustrations.h"
#include "store_stats.h"
#include "store_tips.h"
#include "text.h"
#include "validate.h"

namespace zdv::server {
namespace {

// The first two kinds have field rules of their own; the other three share timeReport, as
// receiveStatistics chooses.
constexpr std::array<const char*, 5> reportKinds{"categorie", "advertentie", "aanbiedingen", "sluiten",
                                                 "sluiten2"};
constexpr std::array<const char*, 2> platforms{"and", "ios"};

// These fields come with every statistics report and are checked first, so that sendRequest is
// known to be one of reportKinds before it selects the further rules.
constexpr std::array<FieldRule, 5> commonReport{{
    {"sendRequest", true, 20, FieldKind::oneOf, reportKinds},
    {"uitgave", true, 4, FieldKind::digits},
    {"platform", true, 3, FieldKind::oneOf, platforms},
    {"medium", true, 8},
    {"AppGUID", true, 64, FieldKind::guid},
}};
constexpr std::array<FieldRule, 1> categoryReport{{{"categorie", true, 9, FieldKind::digits}}};
constexpr std::array<FieldRule, 2> adReport{
    {{"advertentie", true, 9, FieldKind::digits}, {"tijd", true, 9, FieldKind::digits}}};
constexpr std::array<FieldRule, 1> timeReport{{{"tijd", true, 9, FieldKind::digits}}};

// The rules do not cover sendRequest, which receiveTip compares itself.
constexpr std::array<FieldRule, 7> tipRules{{
    {"titel", true, 200},
    {"artikel", true, 20000},
    {"AppGUID", true, 64, FieldKind::guid},
    {"uitgave", true, 4, FieldKind::digits},
    {"illu", false, 9, FieldKind::digits},
    {"tipnaam", false, 100},
    {"tipemail", false, 100, FieldKind::email},
}};
constexpr std::array<FieldRule, 2> alertRules{
    {{"titel", true, 200}, {"uitgave", true, 4, FieldKind::digits}}};
constexpr std::array<FieldRule, 5> enquiryRules{{
    {"bnaam", true, 100},
    {"naam", false, 100},
    {"tel", false, 50},
    {"email", true, 100, FieldKind::email},
    {"uitgave", true, 4, FieldKind::digits},
}};

// How long a tip sent again is recognised as the same one.
constexpr std::chrono::hours resendWindow{24};

// Runs where the request was read: the reply is sent by the database writer once the report is
// committed, so that no thread waits for the disk.
void receiveStatistics(Context& ctx, const Request& req, Reply reply) {
    Response res;
    auto form = acceptForm(req, res, {commonReport});
    // Without a form, res already holds the refusal. It still has to be sent through reply,
    // because returning alone answers nothing on a deferred route.
    if (!form) return reply(std::move(res));
    const std::string kind = field(*form, "sendRequest");
    // The rule arrays have different lengths and so different types; the spans give the branches
    // one common type. A "sluiten" report, for example, falls through to timeReport and is checked
    // for "tijd" only.
    const std::span<const FieldRule> extra =
        kind == "categorie" ? std::span<const FieldRule>(categoryReport)
                            : (kind == "advertentie" ? std::span<const FieldRule>(adReport) : timeReport);
    if (const auto problem = checkFields(*form, extra)) {
        refuse(res, 400, *problem);
        return reply(std::move(res));
    }
    // The reply to a stored report is made here, beside the other requests' work: the writer,
    // which every report waits for, then only hands it over.
    Response stored;
    replyStored(stored, DbWrite{DbWrite::Outcome::stored, 0});
    // The report and the callback own what they need, since this function's locals may be gone
    // when the writer runs the callback. The number fields of the other kinds are passed along
    // too, so one record shape serves all five.
    store::addStatsReport(
        ctx.db,
        {formatStamp(ctx.clock.now()), kind, numberField(*form, "uitgave"), field(*form, "platform"),
         field(*form, "medium"), field(*form, "AppGUID"), numberField(*form, "categorie"),
         numberField(*form, "advertentie"), numberField(*form, "tijd")},
        [reply = std::move(reply), stored = std::move(stored)](DbWrite write) mutable {
            if (!write) {
                // The prepared response says the report was stored, so it is replaced by a fresh
                // one before the failure is written; otherwise its status or headers could linger.
                stored = Response{};
                replyStored(stored, write);
            }
            reply(std::move(stored));
        });
}

void receiveTip(Context& ctx, const Request& req, Response& res) {
    auto form = acceptForm(req, res, {tipRules});
    if (!form) return;
    if (field(*form, "sendRequest") != "tip_artikel")
        return refuse(res, 400, "sendRequest moet tip_artikel zijn");
    // A photo number must be one the server handed out; 0 is the app's "no number".
    const DbValue illu = numberField(*form, "illu");
    // get_if gives null when illu holds no integer, so a tip without a photo number skips the
    // lookup, and so does number 0. Only a real number costs a query.
    if (const auto* id = std::get_if<std::int64_t>(&illu);
        id && *id != 0 && !store::illustrationExists(ctx.db, *id))
        return refuse(res, 400, "onbekende illustratie");
    // A field left empty becomes an empty DbValue instead of an empty string, so a missing name or
    // address is stored as no value.
    const auto optional = [&](const char* name) {
        const std::string value = field(*form, name);
        return value.empty() ? DbValue{} : DbValue{value};
    };
    // A tip sent again after its reply was lost is the same tip: answered as stored, kept once.
    const TimePoint now = ctx.clock.now();
    replyStored(
        res, store::addTip(ctx.db,
                           {field(*form, "titel"), field(*form, "artikel"), field(*form, "AppGUID"),
                            numberField(*form, "uitgave"), illu, optional("tipnaam"), optional("tipemail")},
                           now, now - resendWindow));
}

// An alert carries just a title and an edition number, and goes to the store with the time of
// arrival.
void receiveTipAlert(Context& ctx, const Request& req, Response& res) {
    auto form = acceptForm(req, res, {alertRules});
    if (!form) return;
    replyStored(res, store::addTipAlert(ctx.db, formatStamp(ctx.clock.now()), field(*form, "titel"),
                                        numberField(*form, "uitgave")));
}

// Name and telephone may be absent; unlike in receiveTip they are then passed on as empty strings,
// since field returns one for a missing field.
void receiveEnquiry(Context& ctx, const Request& req, Response& res) {
    auto form = acceptForm(req, res, {enquiryRules});
    if (!form) return;
    replyStored(res, store::addEnquiry(ctx.db,
                                       {formatStamp(ctx.clock.now()), field(*form, "bnaam"),
                                        field(*form, "naam"), field(*form, "tel"), field(*form, "email")},
                                       numberField(*form, "uitgave")));
}

}  // namespace

// Only the statistics route is deferred, and its Reply is moved along because the answer is sent
// after the handler has returned. The other routes fill their Response before returning. All hold
// ctx by reference, so it must outlive the server.
void addReportRoutes(Router& server, Context& ctx) {
    server.PostDeferred("/app_bi.php", [&ctx](const Request& req, Reply reply) {
        receiveStatistics(ctx, req, std::move(reply));
    });
    server.Post("/content_control_file.php",
                [&ctx](const Request& req, Response& res) { receiveTip(ctx, req, res); });
    server.Post("/tipderedactie.php",
                [&ctx](const Request& req, Response& res) { receiveTipAlert(ctx, req, res); });
    server.Post("/hier_adverteren.php",
                [&ctx](const Request& req, Response& res) { receiveEnquiry(ctx, req, res); });
}

}  // namespace zdv::server
