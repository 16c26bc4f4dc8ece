/*
 * Serves the editors' page: tables of tips, advertising enquiries and statistics, the photos that
 * go with the tips, and the form that publishes a tip. Every handler first has an EditorGuard
 * admit the request and stops if it does not. The page carries a form token that publishTip checks
 * when the form comes back. Publishing marks the tip in the database and redirects to the page,
 * which then shows it as published.
 */
#include "editor_guard.h"
#include "reply.h"
#include "routes.h"
#include "store_enquiries.h"
#include "store_stats.h"
#include "store_tips.h"
#include "text.h"
#include "validate.h"

namespace zdv::server {
namespace {

// Escapes its argument, so callers pass plain text; text escaped beforehand would show its
// entities.
std::string cell(const std::string& text) {
    return "<td>" + escapeHtml(text) + "</td>";
}

// Publishing makes the tip a reader's tip in the news and its photo public.
std::string publishCell(const std::string& token, long long tipId, bool published) {
    if (published) return "<td class=\"meta\">gepubliceerd</td>";
    // The form's address is relative: from "/redactie" it resolves to "/redactie/publiceer", and
    // it keeps working when the site sits below a path prefix. The hidden field names are the ones
    // publishTip reads.
    return "<td><form method=\"post\" action=\"redactie/publiceer\"><input type=\"hidden\" name=\"tip\" "
           "value=\"" +
           std::to_string(tipId) + "\"><input type=\"hidden\" name=\"token\" value=\"" + token +
           "\"><button type=\"submit\">Publiceren</button></form></td>";
}

std::string tipsTable(Context& ctx, const std::string& token, const std::string& base) {
    std::string html =
        "<h3>Tips</h3><table><tr><th>Ontvangen</th><th>Tip</th><th>Inzender</th><th>Foto</th><th></th></tr>";
    for (const auto& t : store::tipsForEditors(ctx.db)) {
        // The small picture as it shows in the app, leading to the large one; behind the password
        // until the tip is published.
        std::string photo;
        const std::string id = std::to_string(t.illu);
        // Illustration 7 gives "redactie/foto/img_7k_.jpg" for the small picture and "img_7g_.jpg"
        // for the large one, the form that the picture route in addEditorsRoutes matches.
        const std::string small = escapeHtml(base + "redactie/foto/img_" + id + "k_.jpg");
        const std::string large = escapeHtml(base + "redactie/foto/img_" + id + "g_.jpg");
        // Either size may be missing: a small picture alone is shown without a link, a large one
        // alone becomes a text link, and with neither the cell stays empty.
        if (t.smallPicture && t.largePicture)
            photo = "<a href=\"" + large + "\"><img src=\"" + small + "\" alt=\"foto bij de tip\"></a>";
        else if (t.smallPicture)
            photo = "<img src=\"" + small + "\" alt=\"foto bij de tip\">";
        else if (t.largePicture)
            photo = "<a href=\"" + large + "\">foto</a>";
        std::string sender = escapeHtml(t.tipnaam);
        // The line break is added only between a name and an address, so an address alone does not
        // start with an empty line.
        if (!t.tipemail.empty()) sender += (sender.empty() ? "" : "<br>") + escapeHtml(t.tipemail);
        if (sender.empty()) sender = "<span class=\"meta\">anoniem</span>";
        html += "<tr>" + cell(t.receivedAt) + "<td><b>" + escapeHtml(t.titel) + "</b><br>" +
                escapeHtml(t.artikel) + "</td><td>" + sender + "</td><td>" + photo + "</td>" +
                publishCell(token, t.id, t.published) + "</tr>";
    }
    return html + "</table>";
}

std::string enquiriesTable(Context& ctx) {
    std::string html =
        "<h3>Advertentieaanvragen</h3><table><tr><th>Ontvangen</th><th>Contactpersoon</th>"
        "<th>Naam</th><th>Telefoon</th><th>E-mail</th></tr>";
    for (const auto& e : store::latestEnquiries(ctx.db))
        html += "<tr>" + cell(e.receivedAt) + cell(e.bnaam) + cell(e.naam) + cell(e.tel) + cell(e.email) +
                "</tr>";
    return html + "</table>";
}

// Builds three tables, totals by kind, category openings and advertisement views, and ends with
// the number of different devices. Each table comes from its own query.
std::string statisticsTable(Context& ctx) {
    std::string html =
        "<h3>Statistieken</h3><table><tr><th>Soort</th><th>Aantal</th><th>Totale tijd (s)</th></tr>";
    for (const auto& k : store::totalsByKind(ctx.db))
        html += "<tr>" + cell(k.kind) + cell(std::to_string(k.reports)) + cell(std::to_string(k.seconds)) +
                "</tr>";
    html +=
        "</table><h3>Gelezen categorieën</h3><table><tr><th>Categorienummer</th><th>Keer geopend</th></tr>";
    for (const auto& c : store::categoryOpens(ctx.db))
        html += "<tr>" + cell(std::to_string(c.categorie)) + cell(std::to_string(c.opens)) + "</tr>";
    html +=
        "</table><h3>Advertenties</h3><table><tr><th>Advertentie</th><th>Keer bekeken</th><th>Tijd "
        "(s)</th></tr>";
    for (const auto& a : store::adViews(ctx.db))
        html += "<tr>" + cell(std::to_string(a.advertentie)) + cell(std::to_string(a.views)) +
                cell(std::to_string(a.seconds)) + "</tr>";
    return html + "</table><p class=\"meta\">Verschillende toestellen: " +
           std::to_string(store::reportingDevices(ctx.db)) + "</p>";
}

void serveEditors(Context& ctx, const Request& req, Response& res) {
    EditorGuard guard(ctx);
    // When admit returns false the handler leaves at once, so that res stays as the guard left it.
    if (!guard.admit(req, res)) return;
    const std::string base = ctx.publicBase();
    // formToken is given the response as well, so it is called before the page is built and sent,
    // and the same token goes into the form of each unpublished tip.
    const std::string token = guard.formToken(req, res);
    sendPage(res, "Redactie De Zandvoeter",
             tipsTable(ctx, token, base) + enquiriesTable(ctx) + statisticsTable(ctx));
}

void serveEditorsPicture(Context& ctx, const Request& req, Response& res) {
    EditorGuard guard(ctx);
    if (!guard.admit(req, res)) return;
    const auto id = parseInteger(req.matches[1].str());
    if (!id) return refuse(res, 404, "onbekende afbeelding");
    // The route's second group matches exactly one character, k or g, so front() has one to take.
    sendUploadedPicture(ctx, *id, req.matches[2].str().front(), res);
}

void publishTip(Context& ctx, const Request& req, Response& res) {
    EditorGuard guard(ctx);
    if (!guard.admit(req, res)) return;
    const auto form = readForm(req, 4096);
    // The token is looked up only when there is a form, since the left side of the test ends it
    // otherwise. This check stands before any use of the tip number, so a form from elsewhere
    // learns nothing about which tips exist.
    if (!form || !guard.validForm(req, field(*form, "token")))
        return sendPage(res, "Redactie", "<p>Dit formulier komt niet van de redactiepagina.</p>", 403);
    const auto id = parseInteger(field(*form, "tip"));
    if (!id || !store::tipExists(ctx.db, *id))
        return sendPage(res, "Redactie", "<p>Deze tip bestaat niet.</p>", 404);
    const auto write = store::markTipPublished(ctx.db, *id, unixSeconds(ctx.clock.now()));
    if (!write) return replyStored(res, write);
    // 303 makes the browser fetch the page with GET, so reloading it does not send the form again.
    res.status = 303;
    res.set_header("Location", ctx.publicBase() + "redactie");
}

}  // namespace

// The picture pattern takes at most nine digits, and ctx is held by reference and must outlive the
// server.
void addEditorsRoutes(Router& server, Context& ctx) {
    server.Get("/redactie", [&ctx](const Request& req, Response& res) { serveEditors(ctx, req, res); });
    server.Get(R"(/redactie/foto/img_([0-9]{1,9})([kg])_\.jpg)",
               [&ctx](const Request& req, Response& res) { serveEditorsPicture(ctx, req, res); });
    server.Post("/redactie/publiceer",
                [&ctx](const Request& req, Response& res) { publishTip(ctx, req, res); });
}

}  // namespace zdv::server
