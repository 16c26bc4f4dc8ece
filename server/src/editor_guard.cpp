#include "editor_guard.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>

#include "basic_auth.h"
#include "keys.h"
#include "reply.h"
#include "store_editor_logins.h"
#include "text.h"

namespace zdv::server {
namespace {

// The first hold after the free guesses; each further wrong guess doubles it, up to the cap.
constexpr long long firstHoldSeconds = 30;
constexpr long long maxHoldSeconds = 3600;

using Digest = std::array<unsigned char, 32>;

// SHA-256 yields 32 bytes, the size of Digest, so the length written back needs no check.
Digest hmac(const std::string& key, const std::string& text) {
    Digest out{};
    unsigned length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), &length);
    return out;
}

// Equal-length digests of both sides, so that neither the length nor the first differing byte of
// the password shows in the time taken.
bool sameSecret(const std::string& given, const std::string& wanted) {
    const Digest a = hmac("zandvoeter-redactie", given);
    const Digest b = hmac("zandvoeter-redactie", wanted);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Needs failures to be at least freeGuesses, as a negative shift is undefined; countFailure
// returns before that. With 5 failures the hold is 30 seconds, with 6 it is 60, and with 12 the
// 3840 is cut to 3600. Limiting the doublings to 20 keeps the shift from overflowing.
long long holdFor(long long failures) {
    const long long doublings = std::min<long long>(failures - EditorGuard::freeGuesses, 20);
    return std::min(firstHoldSeconds << doublings, maxHoldSeconds);
}

std::string hexMac(const std::string& key, const std::string& text) {
    const Digest d = hmac(key, text);
    return hexDigits(d.data(), d.size());
}

// The value of the named cookie in the request's Cookie header; empty when there is none.
std::string cookieValue(const Request& req, std::string_view name) {
    for (const auto& part : split(req.get_header_value("Cookie"), ';')) {
        const std::string pair = trim(part);
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
    }
    return {};
}

// "http://host:port" of the server's public address.
std::string originOf(const std::string& base) {
    const auto start = base.find("//");
    if (start == std::string::npos) return base;
    return base.substr(0, base.find('/', start + 2));
}

}  // namespace

bool EditorGuard::admit(const Request& req, Response& res) {
    res.set_header("Cache-Control", "no-store");
    // Another site may not show the pages under its own, where a click could be taken for a publish.
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
    if (ctx_.config.editorPassword.empty()) {
        sendPage(res, "Redactie",
                 "<p>De redactiepagina staat uit: er is geen wachtwoord ingesteld (editor_password).</p>",
                 403);
        return false;
    }
    const std::string& client = req.remote_addr;
    const long long now = unixSeconds(ctx_.clock.now());
    const auto held = store::loginsHeldUntil(ctx_.db, client);
    if (held && *held > now) {
        res.set_header("Retry-After", std::to_string(*held - now));
        sendPage(res, "Redactie", "<p>Te veel verkeerde wachtwoorden. Probeer het later opnieuw.</p>", 429);
        return false;
    }
    const auto given = basicPassword(req.get_header_value("Authorization"));
    if (given && sameSecret(*given, ctx_.config.editorPassword)) {
        if (held) store::forgetWrongGuesses(ctx_.db, client);
        return true;
    }
    // A browser asks without a password first; only a password given counts as a guess.
    if (given) countFailure(client, now);
    res.set_header("WWW-Authenticate", "Basic realm=\"Redactie De Zandvoeter\", charset=\"UTF-8\"");
    sendPage(res, "Redactie", "<p>Geef het wachtwoord van de redactie.</p>", 401);
    return false;
}

void EditorGuard::countFailure(const std::string& client, long long now) {
    const auto failures = store::countWrongGuess(ctx_.db, client);
    if (failures < freeGuesses) return;
    store::holdLoginsUntil(ctx_.db, client, now + holdFor(failures));
}

// Made from the password, so that every instance knows it and a new password ends every session.
std::string EditorGuard::sessionKey() const {
    const Digest d = hmac("zandvoeter-redactie-sessies", ctx_.config.editorPassword);
    return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

// The cookie is "id.started.mac": the mac proves this server made it, started ends it.
std::optional<std::string> EditorGuard::session(const Request& req) const {
    const auto parts = split(cookieValue(req, sessionCookie), '.');
    if (parts.size() != 3 || parts[0].size() != 32) return std::nullopt;
    const auto started = parseInteger(parts[1]);
    const long long now = unixSeconds(ctx_.clock.now());
    if (!started || *started > now || now - *started > sessionSeconds) return std::nullopt;
    if (!sameKey(parts[2], hexMac(sessionKey(), "sessie|" + parts[0] + "|" + parts[1]))) return std::nullopt;
    return parts[0];
}

std::string EditorGuard::formToken(const Request& req, Response& res) const {
    auto id = session(req);
    if (!id) {
        id = randomKey();
        const std::string started = std::to_string(unixSeconds(ctx_.clock.now()));
        res.set_header("Set-Cookie", std::string(sessionCookie) + "=" + *id + "." + started + "." +
                                         hexMac(sessionKey(), "sessie|" + *id + "|" + started) +
                                         "; Path=/redactie; Max-Age=" + std::to_string(sessionSeconds) +
                                         "; HttpOnly; SameSite=Strict");
    }
    return hexMac(sessionKey(), "publiceren|" + *id);
}

bool EditorGuard::validForm(const Request& req, const std::string& token) const {
    if (req.get_header_value("Origin") != originOf(ctx_.publicBase())) return false;
    const auto id = session(req);
    return id && sameKey(token, hexMac(sessionKey(), "publiceren|" + *id));
}

}  // namespace zdv::server
