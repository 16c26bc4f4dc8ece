#pragma once

#include <optional>
#include <string>

#include "edition/applied_edition.h"
#include "edition/edition_file.h"
#include "edition/kept_reading.h"
#include "edition/reader_steps.h"
#include "platform/device.h"
#include "platform/http.h"
#include "state/loader_ops.h"
#include "state/root_state.h"

namespace edition {

// What the edition reader asks of the app around it: the settings and dates it reads, the front
// page it lays out and starts, and the notices and restart that a file or a failure calls for.
class EditionReaderHost {
  public:
    [[nodiscard]] virtual const state::EditieInstellingen& inst() const = 0;
    [[nodiscard]] virtual const state::DezeStart& dezeStart() const = 0;
    virtual void updateF() = 0;
    virtual void TotaalVervers() = 0;

  protected:
    ~EditionReaderHost() = default;
};

// Fetches the week's edition file and puts what it says into the root's state, then starts the
// front page and the slider. A fetch that fails, or a file that cannot be read, goes to the
// fallback handling.
class EditionReader {
  public:
    // The reader is the one writer of the applied edition, the front-page layout and the fallback
    // state that survives a restart.
    // `voorpagina` and `stelling`: the front page's steps and the menu's statement tile. A file read
    // well is kept; when neither server gives one, the kept one is read instead.
    EditionReader(platform::Device& device, state::LaderOps& lader, EditionReaderHost& host,
                  FrontPageSteps& voorpagina, StatementTitle& stelling, AppliedEdition& editie,
                  VoorpaginaIndeling& indeling, state::SurvivesRestart& herstart, KeptReading& kept);
    ~EditionReader();
    EditionReader(const EditionReader&) = delete;
    EditionReader& operator=(const EditionReader&) = delete;

    void loadXmlFeedAD();
    void processXMLAD(const std::string& text, const std::string& contentType = {});
    void errorF();        // first failure: to the fallback server and restart
    void errorFBACKUP();  // second failure: go on without the file
    // The server is back during a run with this edition file: a file other than the one applied
    // is put in force (category table, headers, statement, banners, layout) without starting the
    // front page again; the caller refreshes what the reader sees. False, and nothing changes,
    // for the same file or one that cannot be read.
    bool vernieuw(const std::string& text, const std::string& contentType);

    static constexpr const char* kGeenStelling = "Er is momenteel geen stelling.";

  private:
    void apply(const EditionFile& f, bool vraagUpdate);
    void applyGeneral(const General& g, bool vraagUpdate);
    void applyCategories(const EditionFile& f);
    void applyStatements(const EditionFile& f);
    void applyAdverts(const EditionFile& f);
    void writeHeaders();
    void layOut(std::size_t banners);
    void startFront();
    bool readKept();

    platform::Device& device_;
    state::LaderOps& lader_;
    EditionReaderHost& host_;
    FrontPageSteps& voorpagina_;
    StatementTitle& stelling_;
    AppliedEdition& editie_;
    VoorpaginaIndeling& indeling_;
    state::SurvivesRestart& herstart_;
    KeptReading& kept_;
    std::optional<platform::RequestId> request_;
    std::string toegepast_;  // the file in force, as read
};

}  // namespace edition
