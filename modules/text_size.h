#pragma once

#include <array>
#include <vector>

#include "modules/module.h"
#include "modules/module_host.h"
#include "platform/device.h"
#include "stage/library.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "state/screen.h"

namespace modules {

// The sizes a reader can give the text of the web pages, in percent of the normal size.
inline constexpr std::array<int, 4> kTextSizes{100, 120, 140, 170};

// The size kept in the device's store, or 100 when none (or none of the four) is kept.
[[nodiscard]] int storedTextSize(const platform::Store& store);
// Gives every web page `percent` at once and keeps it for the next start.
void chooseTextSize(platform::Device& device, int percent);
// The size one step up (+1) or down (-1) from `percent`, within the four; 0 gives back 100.
[[nodiscard]] int textSizeStep(int percent, int step);
// At start: the kept size on every page, and the zoom keys in a page stepping through the sizes.
// The keys stay with the device until `releaseTextSizeKeys`.
void applyStoredTextSize(platform::Device& device);
void releaseTextSizeKeys(platform::Device& device);

// The menu's "Tekstgrootte" screen: the four sizes as buttons, the one chosen marked, and a line of
// text at that size; a choice applies to every web page at once.
class TextSize final : public Module {
  public:
    // `terugNaar`: the screen the menu was opened over, put back when this closes.
    TextSize(platform::Device& device, stage::Library& library, ModuleHost& host, state::Scherm terugNaar);

    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override { return s == state::Scherm::tekstgrootte; }
    void terug(state::Scherm) override;
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }

    void choose(int percent);

    // The preview line's size at 100%.
    static constexpr double kPreviewSize = 14;

  private:
    void show(int percent);

    platform::Device& device_;
    ModuleHost& host_;
    state::Scherm terugNaar_;
    stage::Node::Ptr node_;
    std::vector<stage::ScopedConnection> knoppen_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed module.
    stage::Lifetime leven_;
};

}  // namespace modules
