#pragma once

#include <optional>
#include <string>

#include "edition/kept_reading.h"
#include "platform/http.h"
#include "stage/library.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "state/root_state.h"

namespace news {

// What the offline note asks of the app around it.
class OfflineNoteHost {
  public:
    // The edition file's address (a reply from there means the server is back) and the servers.
    [[nodiscard]] virtual const state::DezeStart& dezeStart() const = 0;
    [[nodiscard]] virtual const state::EditieInstellingen& inst() const = 0;
    // The server answers again with this week's edition file: the screen is refreshed where that
    // does not move the reader.
    virtual void weerVerbonden(const platform::HttpResponse& editie) = 0;

  protected:
    ~OfflineNoteHost() = default;
};

// While a screen shows kept copies: a quiet band under the top bar ("Offline - bijgewerkt
// zaterdag 14:05", read out as it shows), and tries for the server after the failure pauses of a
// screen (2, 4, 8 ... 60 s). Once the server answers the band goes and the host refreshes.
class OfflineNote {
  public:
    // The band goes into `root`, just under `bovenbalk`.
    OfflineNote(stage::Scheduler& scheduler, stage::Library& library, platform::Http& http,
                edition::KeptReading& kept, OfflineNoteHost& host, stage::Node& root,
                stage::Node::Ptr bovenbalk);
    ~OfflineNote();
    OfflineNote(const OfflineNote&) = delete;
    OfflineNote& operator=(const OfflineNote&) = delete;

    [[nodiscard]] stage::Node::Ptr band() const { return band_; }
    // Tries for the server in a row that found none.
    [[nodiscard]] int failures() const { return failures_; }

  private:
    void show();
    void schedule();
    void probe();
    [[nodiscard]] std::string probeUrl() const;
    void back(const platform::HttpResponse& editie);

    stage::Scheduler& scheduler_;
    stage::Library& library_;
    platform::Http& http_;
    edition::KeptReading& kept_;
    OfflineNoteHost& host_;
    stage::Node& root_;
    stage::Node::Ptr bovenbalk_;
    stage::Node::Ptr band_;
    stage::Delay next_;
    std::optional<platform::RequestId> request_;
    int failures_ = 0;
};

}  // namespace news
