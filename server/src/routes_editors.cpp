/*
 * Serves the editors' page, the uploaded photos shown on it and the button that publishes a tip.
 * Each handler first asks an EditorGuard to admit the request and stops when it does not. The page
 * is put together from three table functions that query the database and return HTML. The guard's
 * form token goes out in each publish form and is checked when publishTip gets it back; publishing
 * sets published_at, the column that the public tips queries select on.
 */
#include "editor_guard.h"
#include "reply.h"
#include "routes.h"
#include "text.h"
#include "validate.h"

namespace zdv::server {
namespace {

// Stored text goes through here or through escapeHtml directly, because sendPage puts the body
// into the page as it stands.
std::string cell(const std::string& text) {
    return "<td>" + escapeHtml(text) + "</td>";
}

// Publishing makes the tip a reader's tip in the news and its photo public.
std::string publishCell(const EditorGuard& guard, long long tipId, bool published) {
    // A published tip gets a label instead of a form, so the page offers each tip for publishing
    // only once.
    if (published) return "<td class=\"meta\">gepubliceerd</td>";
    return "<td><form method=\"post\" action=\"redactie/publiceer\"><input type=\"hidden\" name=\"tip\" "
           "value=\"" +
           std::to_string(tipId) + "\"><input type=\"hidden\" name=\"token\" value=\"" + guard.formToken() +
           "\"><button type=\"submit\">Publiceren</button></form></td>";
}

// Shows the 200 newest tips, published or not, newest first. The columns are read by position, so
// a change to the select list must be followed in the loop.
std::string tipsTable(Context& ctx, const EditorGuard& guard, const std::string& base) {
    std::string html =
        "<h3>Tips</h3><table><tr><th>Ontvangen</th><th>Tip</th><th>Inzender</th><th>Foto</th><th></th></tr>";
    const auto rows = ctx.db.query(
        "SELECT t.received_at, t.titel, t.artikel, t.tipnaam, t.tipemail, t.illu, "
        "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'k'), "
        "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'g'), t.id, "
        "CASE WHEN t.published_at IS NULL THEN 0 ELSE 1 END FROM tips t ORDER BY t.id DESC LIMIT 200");
    for (const auto& r : rows) {
        // The small picture as it shows in the app, leading to the large one; behind the password
        // until the tip is published.
        std::string photo;
        // A tip without a photo may have no illu number; both upload counts are then 0 and the
        // addresses built from it go unused.
        const std::string id = std::to_string(r.integer(5));
        const std::string small = escapeHtml(base + "redactie/foto/img_" + id + "k_.jpg");
        const std::string large = escapeHtml(base + "redactie/foto/img_" + id + "g_.jpg");
        // Either size may be missing. With both, the small picture links to the large one; with
        // only the small it has no link; with only the large there is a text link; with neither
        // the cell stays empty.
        if (r.integer(6) > 0 && r.integer(7) > 0)
            photo = "<a href=\"" + large + "\"><img src=\"" + small + "\" alt=\"foto bij de tip\"></a>";
        else if (r.integer(6) > 0)
            photo = "<img src=\"" + small + "\" alt=\"foto bij de tip\">";
        else if (r.integer(7) > 0)
            photo = "<a href=\"" + large + "\">foto</a>";
        std::string sender = escapeHtml(r.text(3));
        // Name and mail address are both optional; the line break is added only when a name
        // precedes the address. With neither, the sender is shown as anonymous.
        if (!r.text(4).empty()) sender += (sender.empty() ? "" : "<br>") + escapeHtml(r.text(4));
        if (sender.empty()) sender = "<span class=\"meta\">anoniem</span>";
        html += "<tr>" + cell(r.text(0)) + "<td><b>" + escapeHtml(r.text(1)) + "</b><br>" +
                escapeHtml(r.text(2)) + "</td><td>" + sender + "</td><td>" + photo + "</td>" +
                publishCell(guard, r.integer(8), r.integer(9) != 0) + "</tr>";
    }
    return html + "</table>";
}

std::string enquiriesTable(Context& ctx) {
    std::string html =
        "<h3>Advertentieaanvragen</h3><table><tr><th>Ontvangen</th><th>Contactpersoon</th>"
        "<th>Naam</th><th>Telefoon</th><th>E-mail</th></tr>";
    for (const auto& r : ctx.db.query(
             "SELECT received_at, bnaam, naam, tel, email FROM enquiries ORDER BY id DESC LIMIT 200"))
        html += "<tr>" + cell(r.text(0)) + cell(r.text(1)) + cell(r.text(2)) + cell(r.text(3)) +
                cell(r.text(4)) + "</tr>";
    return html + "</table>";
}

// Three tables from the same stats table: totals for each kind, how often each category was
// opened, and views and time for each advertisement. A device count closes the section.
std::string statisticsTable(Context& ctx) {
    std::string html =
        "<h3>Statistieken</h3><table><tr><th>Soort</th><th>Aantal</th><th>Totale tijd (s)</th></tr>";
    // SUM gives null for a kind whose rows have no tijd at all; COALESCE shows that as 0.
    for (const auto& r :
         ctx.db.query("SELECT kind, COUNT(*), COALESCE(SUM(tijd), 0) FROM stats GROUP BY kind ORDER BY kind"))
        html += "<tr>" + cell(r.text(0)) + cell(r.text(1)) + cell(r.text(2)) + "</tr>";
    html +=
        "</table><h3>Gelezen categorieën</h3><table><tr><th>Categorienummer</th><th>Keer geopend</th></tr>";
    for (const auto& r :
         ctx.db.query("SELECT categorie, COUNT(*) FROM stats WHERE kind = 'categorie' GROUP BY categorie "
                      "ORDER BY COUNT(*) DESC"))
        html += "<tr>" + cell(r.text(0)) + cell(r.text(1)) + "</tr>";
    html +=
        "</table><h3>Advertenties</h3><table><tr><th>Advertentie</th><th>Keer bekeken</th><th>Tijd "
        "(s)</th></tr>";
    for (const auto& r :
         ctx.db.query("SELECT advertentie, COUNT(*), SUM(tijd) FROM stats WHERE kind = 'advertentie' "
                      "GROUP BY advertentie ORDER BY advertentie"))
        html += "<tr>" + cell(r.text(0)) + cell(r.text(1)) + cell(r.text(2)) + "</tr>";
    // Counts each app_guid once, however many rows it has; rows with a null app_guid are not
    // counted.
    const auto devices = ctx.db.query("SELECT COUNT(DISTINCT app_guid) FROM stats");
    return html + "</table><p class=\"meta\">Verschillende toestellen: " +
           (devices.empty() ? "0" : devices.front().text(0)) + "</p>";
}

void serveEditors(Context& ctx, const Request& req, Response& res) {
    EditorGuard guard(ctx);
    if (!guard.admit(req, res)) return;
    const std::string base = ctx.baseUrl(req);
    // The body must already be HTML here, so each table function escapes its own texts.
    sendPage(res, "Redactie De Zandvoeter",
             tipsTable(ctx, guard, base) + enquiriesTable(ctx) + statisticsTable(ctx));
}

// Serves photos whether or not their tip is published. sendUploadedPicture leaves the question of
// access to its caller, which is why admit has to come first.
void serveEditorsPicture(Context& ctx, const Request& req, Response& res) {
    EditorGuard guard(ctx);
    if (!guard.admit(req, res)) return;
    const auto id = parseInteger(req.matches[1].str());
    if (!id) return refuse(res, 404, "onbekende afbeelding");
    // The pattern's second group is exactly one character, k or g, so front() has something to
    // read.
    sendUploadedPicture(ctx, *id, req.matches[2].str().front(), res);
}

// Checks run from cheap to costly: admission, form and token, then the tip itself. Nothing is
// written until all have passed.
void publishTip(Context& ctx, const Request& req, Response& res) {
    EditorGuard guard(ctx);
    if (!guard.admit(req, res)) return;
    const auto form = readForm(req, 4096);
    // A body over 4096 bytes or of another type gets the same 403 as a wrong token; a missing
    // token field is checked as an empty string.
    if (!form || !guard.validToken(field(*form, "token")))
        return sendPage(res, "Redactie", "<p>Dit formulier komt niet van de redactiepagina.</p>", 403);
    const auto id = parseInteger(field(*form, "tip"));
    // Looked up separately because the update below changes no row both for an unknown tip and for
    // one already published, and only the first is an error.
    if (!id || ctx.db.query("SELECT 1 FROM tips WHERE id = ?", {std::int64_t{*id}}).empty())
        return sendPage(res, "Redactie", "<p>Deze tip bestaat niet.</p>", 404);
    // The condition on published_at keeps the first publication time. If a tip is published at
    // 1000 and the form is sent again at 1060, it stays 1000 and the item's age does not start
    // over.
    const auto write =
        ctx.db.execute("UPDATE tips SET published_at = ? WHERE id = ? AND published_at IS NULL",
                       {std::int64_t{unixSeconds(ctx.clock.now())}, std::int64_t{*id}});
    if (!write) return replyStored(res, write);
    // With 303 the browser fetches the page by GET, so reloading it does not send the form again.
    res.status = 303;
    res.set_header("Location", ctx.baseUrl(req) + "redactie");
}

}  // namespace

void addEditorsRoutes(Router& server, Context& ctx) {
    server.Get("/redactie", [&ctx](const Request& req, Response& res) { serveEditors(ctx, req, res); });
    // The names match the addresses tipsTable writes: img_12k_.jpg gives "12" and "k".
    server.Get(R"(/redactie/foto/img_([0-9]{1,9})([kg])_\.jpg)",
               [&ctx](const Request& req, Response& res) { serveEditorsPicture(ctx, req, res); });
    server.Post("/redactie/publiceer",
                [&ctx](const Request& req, Response& res) { publishTip(ctx, req, res); });
}

}  // namespace zdv::server
