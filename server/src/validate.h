#pragma once

#include <optional>
#include <span>
#include <string>

#include "db.h"
#include "reply.h"

namespace zdv::server {

// Form fields of the app's reports: bodies above this are refused outright.
inline constexpr std::size_t maxFormBody = 256 * 1024;

enum class FieldKind { text, digits, email, guid, oneOf };

struct FieldRule {
    const char* name;
    bool required;
    std::size_t maxLength;  // code points
    FieldKind kind = FieldKind::text;
    std::span<const char* const> choices = {};
};

// The first broken rule as a Dutch message, or nothing when all hold. An empty optional field
// is absent; a required field must not be empty.
std::optional<std::string> checkFields(const Form& form, std::span<const FieldRule> rules);

// Reads the form body and checks it against each rule set; on failure the refusal (413, 415 or
// 400) is already in the response.
std::optional<Form> acceptForm(const Request& req, Response& res,
                               std::initializer_list<std::span<const FieldRule>> ruleSets);
// "status=ok" once the row is committed, 503 when the write queue was full or the database could
// not be reached, 500 when it failed.
void replyStored(Response& res, const DbWrite& write);
// A digits field as a number, or NULL when absent.
DbValue numberField(const Form& form, const char* name);

}  // namespace zdv::server
