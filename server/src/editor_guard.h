#pragma once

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
    explicit EditorGuard(Context& ctx) : ctx_(ctx) {}

    // True when the request may see the pages; otherwise res holds the refusal (403 without a
    // password set, 401 for a wrong or missing one, 429 while the client is held back).
    bool admit(const Request& req, Response& res);
    // The token a publishing form must carry: a cross-site page cannot know it.
    std::string formToken() const;
    bool validToken(const std::string& token) const;

  private:
    void countFailure(const std::string& client, long long now);

    Context& ctx_;
};

}  // namespace zdv::server
