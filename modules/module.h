#pragma once

#include "stage/lifetime.h"
#include "stage/node.h"
#include "state/screen.h"

namespace modules {

// A module opened on top of the root into one of its slots (`ModuleSlot`, modules/module_slots.h). Each
// opening makes a new one; the slot keeps the last one until the next opening replaces it.
//
// A new module: derive from Module, give it its display (`node`), say which screens are its own
// (`owns`) and what the back key does on them (`terug`), and open it with
//     host.openModule(ModuleSlot::mine, std::make_unique<MyModule>(...), state::Scherm::myFirstScreen);
// `geopend` runs once it has slid in. Close it with `host.closeModule(ModuleSlot::mine, where, ...)`. The
// shell then routes the back key to it without knowing its class.
//
// Each module class is final and declares its own `stage::Lifetime leven_;` as its last member
// (tests/checks/lifetimes.sh checks it): it goes first, before any member a guarded callback uses.
class Module {
  public:
    virtual ~Module() = default;

    // The module's display, added on top of the root when it opens.
    [[nodiscard]] virtual stage::Node::Ptr node() const = 0;
    // True for the screens that this module puts in front.
    [[nodiscard]] virtual bool owns(state::Scherm s) const = 0;
    // The back key while `s`, one of its own screens, is in front.
    virtual void terug(state::Scherm s) = 0;
    // The menu stays open under the module (it was opened from the menu).
    [[nodiscard]] virtual bool overMenu() const { return true; }
    // It has slid in.
    virtual void geopend() {}
    // Callbacks that must not outlive the module (its opening's completion, for one).
    [[nodiscard]] virtual const stage::Lifetime& leven() const = 0;
};

}  // namespace modules
