#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "edition/applied_edition.h"
#include "modules/module.h"
#include "modules/module_slots.h"
#include "platform/kept_copies.h"
#include "stage/easing.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace modules {

// How a module slides in and out: from the right edge (x 320) or from the bottom (y `schermhoog`).
struct Slide {
    double seconds = 0.3;
    stage::Ease ease = stage::Ease::QuadOut;
};

// What the modules ask of the root around them: the slots they open in and go back from, the
// two root operations single modules call, and read-only views of its state. A new module needs
// nothing new here.
// The root implements it; the top bar hands it on to the modules it opens.
class ModuleHost {
  public:
    // Puts `module` in `slot`, makes `screen` the one in front and slides it in.
    virtual Module& openModule(ModuleSlot slot, std::unique_ptr<Module> module, state::Scherm screen,
                               Slide slide = {}) = 0;
    // Makes `naar` the screen in front again (the number only: what is under the module stays as
    // it was), slides the module of `slot` out and takes it off the display, then `daarna`. Back
    // on the front page the slider's timing starts again and, with the menu up, the list works.
    virtual void closeModule(ModuleSlot slot, state::Scherm naar, Slide slide = {},
                             std::function<void()> daarna = {}) = 0;
    // True when it restarted the app (the caller's own step is then void).
    virtual bool checkververs(bool voorpaginaOok) = 0;
    // The menu's feedback entry: a mail to the editors.
    virtual void meningMail2() = 0;
    // The tip wizard's tipster: name and e-mail address are remembered; empty ones change nothing.
    virtual void tipgegevens(const std::string& naam, const std::string& email) = 0;
    // A module shows a kept copy in place of what could not be had: the offline note says so.
    virtual void bewaardGetoond(const platform::KeptCopy& copy) = 0;

    [[nodiscard]] virtual const state::EditieInstellingen& inst() const = 0;
    [[nodiscard]] virtual const state::Canvas& canvas() const = 0;
    [[nodiscard]] virtual const edition::AppliedEdition& editie() const = 0;
    [[nodiscard]] virtual const state::Opgeslagen& opgeslagen() const = 0;

  protected:
    ~ModuleHost() = default;
};

}  // namespace modules
