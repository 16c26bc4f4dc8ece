#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <string>
#include <vector>

namespace qtport {

// The policy of the pages the app builds from a string: their content comes from feeds, so it may
// show pictures and use styles, but runs nothing, frames nothing, connects nowhere and sends no form.
inline constexpr const char* kContentPolicy =
    "default-src 'none'; img-src http: https: data:; style-src 'unsafe-inline' http: https:; "
    "base-uri 'none'; form-action 'none'";

// The sites of these addresses as a policy's source list ("http://127.0.0.1:8470"); addresses that
// name no site are left out.
[[nodiscard]] QString frameSources(const std::vector<std::string>& addresses);

// The page with the policy as its first element, ahead of anything its content could put there;
// frames only from `frames`, a source list.
[[nodiscard]] QString withContentPolicy(const QString& html, const QString& frames = {});

// An engine page that runs scripts only in pages loaded from an address: a string page runs none,
// and a link out of one opens its address with scripts on, as the page there expects.
class ContentPage final : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;
    // Before the load of a string page (html) or of an address.
    void prepareFor(bool html);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace qtport
