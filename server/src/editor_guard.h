#pragma once

#include <optional>
#include <string>

#include "context.h"
#include "http.h"

namespace zdv::server {

// Guards the editors' pages: the password of the settings, compared in constant time, and a
// slowdown for a client that keeps guessing. The count of wrong guesses is kept in the database,
// so that every server instance on it refuses the same client.
class EditorGuard {
  public:
    static constexpr int freeGuesses = 5;

    // How long a login session lasts: its form tokens go with it.
    static constexpr long long sessionSeconds = 8 * 3600;
    static constexpr const char* sessionCookie = "zdv_redactie";
    explicit EditorGuard(Context& ctx) : ctx_(ctx) {}

    // True when the request may see the pages; otherwise res holds the refusal (403 without a
    // password set, 401 for a wrong or missing one, 429 while the client is held back). Every
    // reply refuses to be shown in a frame.
    bool admit(const Request& req, Response& res);
    // The token the publishing forms of an admitted page carry: that of the browser's login
    // session, or of a new one whose cookie goes with res.
    std::string formToken(const Request& req, Response& res) const;
    // True when the form comes from a page of this server in the same, unexpired, session: the
    // token matches the session's cookie and the Origin header is the server's public address.
    bool validForm(const Request& req, const std::string& token) const;

  private:
    void countFailure(const std::string& client, long long now);
    // The id of the session the request's cookie names, while it lasts.
    std::optional<std::string> session(const Request& req) const;
    std::string sessionKey() const;

    Context& ctx_;
};

}  // namespace zdv::server
