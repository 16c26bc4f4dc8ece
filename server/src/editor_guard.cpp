#include "editor_guard.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>

#include "basic_auth.h"
#include "reply.h"
#include "store_editor_logins.h"
#include "text.h"

namespace zdv::server {
namespace {

// The first hold after the free guesses; each further wrong guess doubles it, up to the cap.
constexpr long long firstHoldSeconds = 30;
constexpr long long maxHoldSeconds = 3600;

using Digest = std::array<unsigned char, 32>;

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

long long holdFor(long long failures) {
    const long long doublings = std::min<long long>(failures - EditorGuard::freeGuesses, 20);
    return std::min(firstHoldSeconds << doublings, maxHoldSeconds);
}

}  // namespace

bool EditorGuard::admit(const Request& req, Response& res) {
    res.set_header("Cache-Control", "no-store");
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

std::string EditorGuard::formToken() const {
    const Digest d = hmac(ctx_.config.editorPassword, "redactie-publiceren");
    return hexDigits(d.data(), d.size());
}

bool EditorGuard::validToken(const std::string& token) const {
    const std::string wanted = formToken();
    return token.size() == wanted.size() && CRYPTO_memcmp(token.data(), wanted.data(), wanted.size()) == 0;
}

}  // namespace zdv::server
