/*
 * Implements the navigation, loader and module host interfaces on plain public members, so a test
 * sets up a situation by writing a member and checks the outcome by reading it. The first two turn
 * calls into changes of one state struct, which the const getter hands back by reference. The
 * module host owns the modules opened through it and logs the other requests as text, in the order
 * they came.
 */
#pragma once

#include <string>
#include <vector>

#include "edition/applied_edition.h"
#include "modules/module_host.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"

namespace testing_support {

// Small stand-ins for the root, for testing one area or module without the app around it. Each
// keeps the state the real owner would and records the calls a test asks about.

struct FakeNav : state::NavigatieOps {
    [[nodiscard]] const state::Navigatie& nav() const override { return state; }
    void setScherm(state::Scherm s) override { state.scherm = s; }
    // Works as a lock: after one successful call the next ones return false until endTap, so a
    // test that taps twice has to end the first tap.
    [[nodiscard]] bool beginTap() override {
        if (state.Alklik) return false;
        state.Alklik = true;
        return true;
    }
    void endTap() override { state.Alklik = false; }
    void setBerichtbezig(bool bezig) override { state.berichtbezig = bezig; }
    void setBerichtniveau(int niveau) override { state.berichtniveau = niveau; }
    void setGebaar(state::Gebaar g) override { state.interkeus = g; }
    void kiesCategorie(int index) override { state.huidigCat = index; }
    // Filling switches both flags together, while setCatluister moves only the one: vullenKlaar
    // followed by setCatluister(false) leaves addKnop true.
    void vullenBegint() override { state.catluister = state.addKnop = false; }
    void vullenKlaar() override { state.catluister = state.addKnop = true; }
    void setCatluister(bool luister) override { state.catluister = luister; }
    state::Navigatie state;
};

struct FakeLader : state::LaderOps {
    [[nodiscard]] const state::Lader& lader() const override { return state; }
    void startlader() override { state.ladernu = true; }
    void stoplader() override { state.ladernu = false; }
    // The node and rectangle are dropped, so `state` looks the same after either form of
    // startlader.
    void startlader(const stage::Node&, const stage::Rect&) override { state.ladernu = true; }
    void vplader(int) override {}
    void plaatsLader(bool boven) override { state.laderboven = boven; }
    state::Lader state;
};

// Records what a module asks of the root; openModule and closeModule only keep the slot.
struct FakeModuleHost : modules::ModuleHost {
    // Takes ownership of the module. The screen and slide are neither kept nor logged.
    modules::Module& openModule(modules::ModuleSlot slot, std::unique_ptr<modules::Module> module,
                                state::Scherm, modules::Slide) override {
        opened.put(slot, std::move(module));
        // Read back from the slot, because `module` has been moved from by now.
        return *opened[slot];
    }
    // Logs slot and screen as numbers, so slot 2 and screen number 5 give "closeModule(2,5)". The
    // module stays in `opened`.
    void closeModule(modules::ModuleSlot slot, state::Scherm naar, modules::Slide,
                     std::function<void()> daarna) override {
        calls.push_back("closeModule(" + std::to_string(static_cast<std::size_t>(slot)) + "," +
                        std::to_string(state::nummer(naar)) + ")");
        // Runs before closeModule returns, with no slide to wait for; an empty function is
        // skipped.
        if (daarna) daarna();
    }
    bool checkververs(bool voorpaginaOok) override {
        calls.push_back(voorpaginaOok ? "checkververs(true)" : "checkververs(false)");
        // The same answer for both arguments; only the log tells them apart.
        return false;
    }
    void meningMail2() override { calls.push_back("meningMail2"); }
    void bewaardGetoond(const platform::KeptCopy& c) override {
        calls.push_back("bewaardGetoond(" + c.key + ")");
    }
    void tipgegevens(const std::string& naam, const std::string& email) override {
        calls.push_back("tipgegevens(" + naam + "," + email + ")");
    }
    [[nodiscard]] const state::EditieInstellingen& inst() const override { return instellingen; }
    [[nodiscard]] const state::Canvas& canvas() const override { return doek; }
    [[nodiscard]] const edition::AppliedEdition& editie() const override { return uitgave; }
    [[nodiscard]] const state::Opgeslagen& opgeslagen() const override { return bewaard; }

    // Grows over the whole test; nothing here empties it between steps.
    std::vector<std::string> calls;
    // Destroyed after the four state members below, so a module's destructor must not read them
    // through the host.
    modules::ModuleSlots opened;
    state::EditieInstellingen instellingen;
    state::Canvas doek;
    edition::AppliedEdition uitgave;
    state::Opgeslagen bewaard;
};

}  // namespace testing_support
