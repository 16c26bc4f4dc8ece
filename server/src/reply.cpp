/*
 * Fills responses with XML, url-encoded variables or an HTML page, and reads posted forms.
 * Refusals go out as variables too, so a client can read the reason in the same way as any other
 * answer. Forms pass through readForm, which checks size and type, and then field by field through
 * field, which cleans the text. injectFault can take the place of a normal answer to show how
 * clients bear a failing server.
 */
#include "reply.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <sstream>

#include "context.h"
#include "text.h"
#include "text/utf8_clean.h"

namespace zdv::server {

// Sets no status, so one already put into res stays.
void sendXml(Response& res, const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    res.set_content(out.str(), "text/xml; charset=utf-8");
}

void sendVariables(Response& res, const std::map<std::string, std::string>& variables, int status) {
    std::string body;
    for (const auto& [name, value] : variables) {
        if (!body.empty()) body += '&';
        // Both sides are encoded, so that an & or = within a value does not split it; the map puts
        // the names in alphabetical order.
        body += encodeUrlComponent(name) + "=" + encodeUrlComponent(value);
    }
    res.status = status;
    res.set_content(body, "application/x-www-form-urlencoded");
}

// A reason of busy is sent as message=busy&status=error.
void refuse(Response& res, int status, std::string_view reason) {
    sendVariables(res, {{"status", "error"}, {"message", std::string(reason)}}, status);
}

// The title is escaped here, in both its places. bodyHtml goes in as it stands, so the caller must
// have escaped any reader text in it.
void sendPage(Response& res, std::string_view title, std::string_view bodyHtml, int status) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"nl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"><title>" +
        escapeHtml(title) +
        "</title><style>body{font-family:'Liberation "
        "Sans',Arial,sans-serif;margin:0;color:#1B1B1B;background:#F4F4F2}"
        "header{background:#0E4D7A;color:#fff;padding:12px 16px;font-weight:bold;font-size:17px}"
        "main{padding:12px 16px}a{color:#0E4D7A}.meta{color:#8A8A8A;font-size:13px}"
        "button,.knop{background:#0E4D7A;color:#fff;border:0;border-radius:20px;padding:10px "
        "22px;font-size:15px;"
        "text-decoration:none;display:inline-block}table{border-collapse:collapse;width:100%;background:#fff}"
        "td,th{border-bottom:1px solid #E3E3E3;padding:6px;text-align:left;vertical-align:top}"
        "textarea,input{width:100%;box-sizing:border-box;font-size:15px;padding:6px}</style></"
        "head><body><header>" +
        escapeHtml(title) + "</header><main>" + std::string(bodyHtml) + "</main></body></html>\n";
    res.status = status;
    res.set_content(page, "text/html; charset=utf-8");
}

std::optional<Form> readForm(const Request& req, std::size_t limit) {
    if (req.body.size() > limit) return std::nullopt;
    const auto type = req.get_header_value("Content-Type");
    // The type need only begin this way, which lets a charset follow it. An empty body passes
    // without a type and gives an empty form.
    if (!req.body.empty() && type.find("application/x-www-form-urlencoded") != 0) return std::nullopt;
    // Parsed straight into the form: it is the client library's own field map, not a copy of it.
    Form form;
    httplib::detail::parse_query_text(req.body, form);
    return form;
}

// Reader text is stored and later written into XML and pages, so it is made valid UTF-8 as it is
// read; counting and checking a field see what will be stored.
std::string field(const Form& form, const std::string& name) {
    const auto it = form.find(name);
    // A missing field reads as empty, just like one sent empty; hasField tells the two apart.
    return it == form.end() ? std::string() : text::cleanUtf8(it->second);
}

bool hasField(const Form& form, const std::string& name) {
    return form.contains(name);
}

// True means that res already holds the answer and the handler must stop; false lets it go on.
bool injectFault(Context& ctx, Fault fault, Response& res) {
    switch (fault) {
        case Fault::none:
            return false;
        case Fault::http500:
            res.status = 500;
            res.set_content("Interne serverfout (ingesteld voor een test)\n", "text/plain; charset=utf-8");
            return true;
        case Fault::brokenXml:
            // The status is left alone, so the client meets the fault only when it parses the
            // document, which ends within an open titel.
            res.set_content(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML>\n  <item>\n    <titel>Afgebroken",
                "text/xml; charset=utf-8");
            return true;
        case Fault::hang:
            // Holds the connection until the limit or until the server stops.
            ctx.shutdown.waitFor(ctx.config.hangLimit);
            res.status = 503;
            res.set_content("", "text/plain");
            return true;
    }
    // A fault without a case above is treated like none.
    return false;
}

}  // namespace zdv::server
