/*
 * Walks through state::kSchermen row by row and checks it against a running app on a simulated
 * device. The list from cases() supplies the steps that lead to a screen and the screen expected
 * after the back key, while the panes expected on it come from the table row itself. For a row the
 * test builds a new TableRig, reaches the screen, compares the panes, presses back and compares
 * them again with the row of the screen it landed on. A row without a case, or a case without a
 * row, makes a test fail, so both lists have to be changed together.
 */
#include <gtest/gtest.h>

#include <functional>

#include "news/category_window.h"
#include "news/front_page.h"
#include "state/screen_table.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;
using state::Scherm;

// The front page built, with a fifth, empty category of the edition's own.
struct TableRig {
    // The routes are laid before startOnFrontPage, because the start already sends requests. The
    // extra list gets a feed without items, so the fifth category exists but has nothing to show.
    TableRig() {
        EditionFixture ed;
        ed.extraLists = {{"Lezers melden", std::string(kBase) + "acXML/U13C3.xml"}};
        routeEdition(rig, ed);
        rig.device->net().route(std::string(kBase) + "acXML/U13C3.xml", sim::Reply::ok(itemsXml({})));
        rig.startOnFrontPage();
    }
    shell::appbasis& app() { return *rig.app; }
    // Time in the simulation moves only through advance, so the 2000 is what lets the changes
    // started by the tap run before the caller looks at the result.
    void tap(stage::Node& n) {
        tapCentre(*rig.device, n);
        rig.device->advance(2000);
    }
    // Counts from zero. The choice rows are looked up after naarCat and the wait, when the choice
    // screen is in place.
    void category(std::size_t i) {
        app().naarCat();
        rig.device->advance(500);
        tap(*app().run().categorie.keuzeRijen()[i].node);
    }
    void back() {
        rig.device->key(platform::SystemKey::Back);
        rig.device->advance(1000);
    }
    // The pane has to be a direct child of scrolllijst, as the result of child is used straight
    // away.
    [[nodiscard]] bool shown(const char* pane) {
        return app().run().display.scrolllijst->child(pane)->visible();
    }
    AppRig rig;
};

// How a reader gets to each screen, and where the back key takes them from there. A module's
// screen reached through its module goes back where the module closes to (the row must say
// `Terug::module` for the module to get the key, and closing must set the screen); one with no
// module holding it, and the landscape views, keep the back key to themselves.
struct Case {
    Scherm scherm;
    std::function<void(TableRig&)> reach;
    // Equal to scherm where the back key changes nothing, as with delen.
    Scherm naBack;
};

// Sets the screen number only, without opening anything. The screen is captured by value because
// the returned function runs long after this call has ended.
std::function<void(TableRig&)> zet(Scherm s) {
    return [s](TableRig& r) { as<state::NavigatieOps>(r.app()).setScherm(s); };
}

// Keeps the pointer and not a copy of the text, so the entry has to outlive the static list of
// cases. String literals do.
std::function<void(TableRig&)> menu(const char* entry) {
    return [entry](TableRig& r) { r.rig.openFromMenu(entry, 1000); };
}

// Built on the first call and shared afterwards, so iterators from separate calls belong to the
// same vector and may be compared.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {Scherm::voorpagina, [](TableRig&) {}, Scherm::sluiten},
        {Scherm::artikelVoorpagina, [](TableRig& r) { r.tap(*r.app().run().voorpagina.rows()[0].node); },
         Scherm::voorpagina},
        {Scherm::categorie, [](TableRig& r) { r.category(1); }, Scherm::catKeus},
        {Scherm::artikelCategorie,
         [](TableRig& r) {
             r.category(1);
             r.tap(*r.app().run().categorie.rijen()[2].node);
         },
         Scherm::categorie},
        {Scherm::catKeus,
         [](TableRig& r) {
             r.app().naarCat();
             r.rig.device->advance(500);
         },
         Scherm::voorpagina},
        {Scherm::stelling, menu("wlijst1.stelling"), Scherm::voorpagina},
        {Scherm::stellingHoe,
         [](TableRig& r) {
             // Runs the step that menu returns right here, since the module must be in its slot
             // before its button can be found.
             menu("wlijst1.stelling")(r);
             r.tap(*r.app().run().modules[modules::ModuleSlot::stelling]->node()->find("onderbalk.hoe_btn"));
         },
         Scherm::stelling},
        {Scherm::weer, menu("wlijst2.weer"), Scherm::voorpagina},
        {Scherm::delen, zet(Scherm::delen), Scherm::delen},
        {Scherm::advertentie,
         [](TableRig& r) {
             as<news::BannersHost>(r.app()).adSMF("http://127.0.0.1:8470/doel.html", 1);
             r.rig.device->advance(1000);
         },
         Scherm::voorpagina},
        {Scherm::sluiten, [](TableRig& r) { r.back(); }, Scherm::voorpagina},
        {Scherm::aanbieding,
         [](TableRig& r) {
             // The offers are read from the category only after this wait, so the order of these
             // three steps matters.
             r.app().naarAddF();
             r.rig.device->advance(2000);
             r.tap(*r.app().run().categorie.aanbiedingen()[0]);
         },
         Scherm::categorie},
        {Scherm::adverteren, menu("wlijst2.adverteren"), Scherm::voorpagina},
        {Scherm::tekstgrootte, menu("wlijst2.tekstgrootte"), Scherm::voorpagina},
        {Scherm::grootBeeld, zet(Scherm::grootBeeld), Scherm::grootBeeld},
        {Scherm::grootSlider, zet(Scherm::grootSlider), Scherm::grootSlider},
        {Scherm::tipArtikel, menu("wlijst1.tip"), Scherm::voorpagina},
        {Scherm::tipIllustratie, zet(Scherm::tipIllustratie), Scherm::tipIllustratie},
        {Scherm::tipVermelding, zet(Scherm::tipVermelding), Scherm::tipVermelding},
        {Scherm::tipVersturen, zet(Scherm::tipVersturen), Scherm::tipVersturen},
        {Scherm::tipBezig, zet(Scherm::tipBezig), Scherm::tipBezig},
    };
    return all;
}

// The panes on a screen are those its row names; a pane the row leaves alone is not looked at.
void expectPanes(TableRig& r, Scherm s) {
    const auto& v = state::rij(s).vlakken;
    const std::pair<const char*, state::Vlak> panes[] = {
        {"voorpagina_mc", v.voorpagina}, {"categorie_mc", v.categorie}, {"catkeus_mc", v.catkeus}};
    for (const auto& [name, want] : panes) {
        if (want == state::Vlak::blijft) continue;
        // Both sides are booleans: a pane marked toon must be visible and one with any value other
        // than toon or blijft must be hidden.
        EXPECT_EQ(r.shown(name), want == state::Vlak::toon) << name << " on screen " << state::nummer(s);
    }
}

TEST(ScreenTable, EveryRowIsReachedAndItsBackKeyGoesWhereTheRowSays) {
    for (const auto& row : state::kSchermen) {
        // Matches on the screen and not on the position, so the cases may stand in another order
        // than the table.
        const auto c = std::find_if(cases().begin(), cases().end(),
                                    [&](const Case& k) { return k.scherm == row.scherm; });
        ASSERT_NE(c, cases().end()) << "no case for screen " << state::nummer(row.scherm);
        SCOPED_TRACE(state::nummer(row.scherm));
        // A new app for each row, so that a screen or dialog left by one row cannot influence the
        // next.
        TableRig r;
        c->reach(r);
        // Stops here when the screen was not reached, since the checks on panes and back key would
        // then describe another screen.
        ASSERT_EQ(r.app().nav().scherm, row.scherm);
        expectPanes(r, row.scherm);
        r.back();
        EXPECT_EQ(r.app().nav().scherm, c->naBack);
        expectPanes(r, c->naBack);
        // Checked in both directions: the exit dialog exists when back leads to sluiten and is
        // absent after any other row.
        EXPECT_EQ(r.app().run().sluiten != nullptr, c->naBack == Scherm::sluiten);
    }
}

TEST(ScreenTable, EveryScreenHasItsOwnRow) {
    for (const auto& row : state::kSchermen) EXPECT_EQ(state::rij(row.scherm).scherm, row.scherm);
    // The other test looks up cases by row and would not notice a case that no row asks for.
    // Comparing the sizes catches it.
    EXPECT_EQ(state::kSchermen.size(), cases().size());
}

}  // namespace
