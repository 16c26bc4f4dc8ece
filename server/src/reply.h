#pragma once

#include "config.h"
#include "http.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace zdv::server {

struct Context;

void sendXml(Response& res, const pugi::xml_document& doc);
// A reply the app reads as form-encoded variables.
void sendVariables(Response& res, const std::map<std::string, std::string>& variables, int status = 200);
// A refusal: status, and the reason as the variables "status=error&message=...".
void refuse(Response& res, int status, std::string_view reason);
// A small page; title and heading are plain text, body is HTML.
void sendPage(Response& res, std::string_view title, std::string_view bodyHtml, int status = 200);

// The fields of a form-encoded body (never the query string), or nothing when the body is not a
// form or is larger than the limit.
using Form = std::multimap<std::string, std::string>;
std::optional<Form> readForm(const Request& req, std::size_t limit);
// A field's value as valid UTF-8 without control characters but tab and newline; empty when absent.
std::string field(const Form& form, const std::string& name);
bool hasField(const Form& form, const std::string& name);

// Applies the fault set for a service; true when the reply is thereby taken care of.
bool injectFault(Context& ctx, Fault fault, Response& res);

}  // namespace zdv::server
