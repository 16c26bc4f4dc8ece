#pragma once

#include <optional>
#include <string>

#include "edition/applied_edition.h"
#include "edition/edition_file.h"
#include "platform/http.h"

namespace shell {
class appbasis;
}  // namespace shell
namespace state {
struct SurvivesRestart;
}  // namespace state

namespace edition {

// Fetches the week's edition file and puts what it says into the root's state, then starts the
// front page and the slider. A fetch that fails, or a file that cannot be read, goes to the
// fallback handling.
class EditionReader {
  public:
    // The reader is the one writer of the applied edition, the front-page layout and the fallback
    // state that survives a restart.
    EditionReader(shell::appbasis& root, AppliedEdition& editie, VoorpaginaIndeling& indeling,
                  state::SurvivesRestart& herstart);
    ~EditionReader();
    EditionReader(const EditionReader&) = delete;
    EditionReader& operator=(const EditionReader&) = delete;

    void loadXmlFeedAD();
    void processXMLAD(const std::string& text, const std::string& contentType = {});
    void errorF();        // first failure: to the fallback server and restart
    void errorFBACKUP();  // second failure: go on without the file

    static constexpr const char* kGeenStelling = "Er is momenteel geen stelling.";

  private:
    void applyGeneral(const General& g);
    void applyCategories(const EditionFile& f);
    void applyStatements(const EditionFile& f);
    void applyAdverts(const EditionFile& f);
    void writeHeaders();
    void layOut(std::size_t banners);
    void startFront();

    shell::appbasis& root_;
    AppliedEdition& editie_;
    VoorpaginaIndeling& indeling_;
    state::SurvivesRestart& herstart_;
    std::optional<platform::RequestId> request_;
};

}  // namespace edition
