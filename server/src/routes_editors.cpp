#include <openssl/crypto.h>

#include "basic_auth.h"
#include "reply.h"
#include "routes.h"
#include "text.h"

namespace zdv::server {
namespace {

// HTTP basic authentication; any user name, the password from the settings.
bool authorised(const Context& ctx, const Request& req) {
    const auto given = basicPassword(req.get_header_value("Authorization"));
    const std::string& wanted = ctx.config.editorPassword;
    return given && given->size() == wanted.size() &&
           CRYPTO_memcmp(given->data(), wanted.data(), wanted.size()) == 0;
}

std::string cell(const std::string& text) {
    return "<td>" + escapeHtml(text) + "</td>";
}

std::string tipsTable(Context& ctx, const std::string& base) {
    std::string html =
        "<h3>Tips</h3><table><tr><th>Ontvangen</th><th>Tip</th><th>Inzender</th><th>Foto</th></tr>";
    const auto rows = ctx.db.query(
        "SELECT t.received_at, t.titel, t.artikel, t.tipnaam, t.tipemail, t.illu, "
        "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'k'), "
        "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'g') "
        "FROM tips t ORDER BY t.id DESC LIMIT 200");
    for (const auto& r : rows) {
        // The small picture as it shows in the app, leading to the large one.
        std::string photo;
        const std::string id = std::to_string(r.integer(5));
        const std::string small = escapeHtml(base + "cnt/ill/img_" + id + "k_.jpg");
        const std::string large = escapeHtml(base + "cnt/ill/img_" + id + "g_.jpg");
        if (r.integer(6) > 0 && r.integer(7) > 0)
            photo = "<a href=\"" + large + "\"><img src=\"" + small + "\" alt=\"foto bij de tip\"></a>";
        else if (r.integer(6) > 0)
            photo = "<img src=\"" + small + "\" alt=\"foto bij de tip\">";
        else if (r.integer(7) > 0)
            photo = "<a href=\"" + large + "\">foto</a>";
        std::string sender = escapeHtml(r.text(3));
        if (!r.text(4).empty()) sender += (sender.empty() ? "" : "<br>") + escapeHtml(r.text(4));
        if (sender.empty()) sender = "<span class=\"meta\">anoniem</span>";
        html += "<tr>" + cell(r.text(0)) + "<td><b>" + escapeHtml(r.text(1)) + "</b><br>" +
                escapeHtml(r.text(2)) + "</td><td>" + sender + "</td><td>" + photo + "</td></tr>";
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

std::string statisticsTable(Context& ctx) {
    std::string html =
        "<h3>Statistieken</h3><table><tr><th>Soort</th><th>Aantal</th><th>Totale tijd (s)</th></tr>";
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
    const auto devices = ctx.db.query("SELECT COUNT(DISTINCT app_guid) FROM stats");
    return html + "</table><p class=\"meta\">Verschillende toestellen: " +
           (devices.empty() ? "0" : devices.front().text(0)) + "</p>";
}

void serveEditors(Context& ctx, const Request& req, Response& res) {
    res.set_header("Cache-Control", "no-store");
    if (ctx.config.editorPassword.empty())
        return sendPage(
            res, "Redactie",
            "<p>De redactiepagina staat uit: er is geen wachtwoord ingesteld (editor_password).</p>", 403);
    if (!authorised(ctx, req)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"Redactie De Zandvoeter\", charset=\"UTF-8\"");
        return sendPage(res, "Redactie", "<p>Geef het wachtwoord van de redactie.</p>", 401);
    }
    const std::string base = ctx.baseUrl(req);
    sendPage(res, "Redactie De Zandvoeter",
             tipsTable(ctx, base) + enquiriesTable(ctx) + statisticsTable(ctx));
}

}  // namespace

void addEditorsRoutes(Router& server, Context& ctx) {
    server.Get("/redactie", [&ctx](const Request& req, Response& res) { serveEditors(ctx, req, res); });
}

}  // namespace zdv::server
