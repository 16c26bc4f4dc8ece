#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "edition/applied_edition.h"
#include "modules/module.h"
#include "modules/module_slots.h"
#include "stage/easing.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace modules {

// How a module slides in and out: from the right edge (x 320) or from the bottom (y `schermhoog`).
struct Slide {
    double seconds = 0.3;
    stage::Ease ease = stage::Ease::QuadOut;
};

// What the modules ask of the root around them: the slots they open in, the ways back to the
// front page, the two root operations single modules call, and read-only views of its state.
// The root implements it; the top bar hands it on to the modules it opens.
class ModuleHost {
  public:
    // Puts `module` in `slot`, makes `screen` the one in front and slides it in.
    virtual Module& openModule(ModuleSlot slot, std::unique_ptr<Module> module, state::Scherm screen,
                               Slide slide = {}) = 0;
    // Slides the module of `slot` out and takes it off the display, then `daarna`.
    virtual void closeModule(ModuleSlot slot, Slide slide = {}, std::function<void()> daarna = {}) = 0;
    // True when it restarted the app (the caller's own step is then void).
    virtual bool checkververs(bool voorpaginaOok) = 0;
    // The statement of the day / the weather screen slides out, back to the front page.
    virtual void terugvanstellingF() = 0;
    virtual void terugvanweerF() = 0;
    // The menu's feedback entry: a mail to the editors.
    virtual void meningMail2() = 0;
    // The tip wizard's tipster: name and e-mail address are remembered; empty ones change nothing.
    virtual void tipgegevens(const std::string& naam, const std::string& email) = 0;

    [[nodiscard]] virtual const state::EditieInstellingen& inst() const = 0;
    [[nodiscard]] virtual const state::Canvas& canvas() const = 0;
    [[nodiscard]] virtual const edition::AppliedEdition& editie() const = 0;
    [[nodiscard]] virtual const state::Opgeslagen& opgeslagen() const = 0;

  protected:
    ~ModuleHost() = default;
};

}  // namespace modules
