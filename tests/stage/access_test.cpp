/*
 * Loads a small artwork document into a Library and checks the accessibility data of the nodes
 * made from it: role, spoken name and ticked state. The tests make symbols by name and pass the
 * resulting nodes to free functions such as accessibleName and checked. Several then show or hide
 * a child and ask again, because names and ticks follow what is visible at that moment. The
 * fixture gives each test its own stage and library.
 */
#include <gtest/gtest.h>

#include "stage/access.h"
#include "stage/library.h"

namespace {

// The expectations lean on details in here: leeg_txt is empty, play_mc and vinkje start hidden,
// titelbalk is hidden so its text cannot name plaat, and lijst uses rij twice, the second time
// with a role and label of its own.
const char* kArtwork = R"(<artwork>
  <symbol name="rij" role="listitem">
    <shape name="achter"><rect x="0" y="0" w="320" h="68" fill="#FFFFFF"/></shape>
    <text name="titel_txt" w="200" h="20">Kermis op het plein</text>
    <text name="datum_txt" y="40" w="200" h="20">23-12-2026 10:00</text>
    <text name="leeg_txt" y="50" w="200" h="20"></text>
    <group name="tip" x="270" y="40" label="tip"><text name="t" w="30" h="15">TIP</text></group>
  </symbol>
  <symbol name="balk">
    <group name="menu_btn" role="button" label="Menu"><text name="t" w="30" h="15">≡</text></group>
    <group name="pauze" role="button">
      <shape name="pauze_mc" label="Pauze"><rect x="0" y="0" w="40" h="40" fill="#FFFFFF"/></shape>
      <shape name="play_mc" label="Afspelen" visible="0"><rect x="0" y="0" w="40" h="40" fill="#FFFFFF"/></shape>
    </group>
  </symbol>
  <symbol name="vraag" role="dialog">
    <text name="vraag_txt" w="200" h="20">Afsluiten?</text>
    <group name="ja_btn" role="button"><text name="label" w="60" h="20">Ja</text></group>
  </symbol>
  <symbol name="plaat" role="slide">
    <group name="kader"><group name="ad" role="link" label="Advertentie"/></group>
    <group name="titelbalk" visible="0"><text name="titel_txt" w="200" h="20">Zonder titel</text></group>
  </symbol>
  <symbol name="vak" role="checkbox" checked="vinkje">
    <group name="vinkje" visible="0"/><text name="vraag" w="200" h="20">Foto toevoegen?</text>
  </symbol>
  <symbol name="lijst"><use symbol="rij" name="eerste"/><use symbol="rij" name="anders" role="link" label="Anders"/></symbol>
</artwork>)";

struct AccessRig : ::testing::Test {
    stage::Stage stage{320, 480, nullptr};
    // Built from stage, so it has to be declared after it: members are initialised in order of
    // declaration and destroyed in reverse.
    stage::Library lib{stage, {}};
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with artwork
    // that did not load.
    void SetUp() override { ASSERT_TRUE(lib.load(kArtwork)); }
};

TEST_F(AccessRig, RolesAndLabelsComeFromTheArtworkAndItsSymbols) {
    EXPECT_EQ(lib.make("rij")->access().role, stage::Role::ListItem);
    auto lijst = lib.make("lijst");
    // lijst gives no role, and the roles of the rows inside it do not rise to it.
    EXPECT_EQ(lijst->access().role, stage::Role::None);
    EXPECT_EQ(lijst->child("eerste")->access().role, stage::Role::ListItem)
        << "a use takes the symbol's role";
    EXPECT_EQ(lijst->child("anders")->access().role, stage::Role::Link) << "and its own attributes over it";
    EXPECT_EQ(stage::accessibleName(*lijst->child("anders")), "Anders");
    EXPECT_EQ(stage::roleNamed("geen-rol"), stage::Role::None);
}

TEST_F(AccessRig, ACheckBoxIsTickedWhileItsTickShows) {
    auto vak = lib.make("vak");
    EXPECT_EQ(vak->access().role, stage::Role::CheckBox);
    EXPECT_TRUE(stage::actionable(vak->access().role));
    EXPECT_EQ(stage::accessibleName(*vak), "Foto toevoegen?");
    // The symbol's checked attribute names the child vinkje, which starts with visible="0"; the
    // state is read from that child's visibility.
    EXPECT_FALSE(stage::checked(*vak));
    vak->child("vinkje")->setVisible(true);
    EXPECT_TRUE(stage::checked(*vak));
    EXPECT_FALSE(stage::checked(*lib.make("rij"))) << "only a check box has a state";
    EXPECT_EQ(stage::roleNamed("alert"), stage::Role::Alert);
    EXPECT_FALSE(stage::actionable(stage::Role::Alert));
}

TEST_F(AccessRig, NamesAreTheLabelOrWhatTheNodeShows) {
    auto rij = lib.make("rij");
    // The parts are joined in document order. The empty leeg_txt adds no stray comma, and the
    // group tip gives its label "tip" instead of its text "TIP".
    EXPECT_EQ(stage::accessibleName(*rij), "Kermis op het plein, 23-12-2026 10:00, tip");
    rij->child("tip")->setVisible(false);
    EXPECT_EQ(stage::accessibleName(*rij), "Kermis op het plein, 23-12-2026 10:00");

    auto balk = lib.make("balk");
    EXPECT_EQ(stage::accessibleName(*balk->child("menu_btn")), "Menu");
    auto pauze = balk->child("pauze");
    // pauze has no label itself, so the shape that shows lends it one; swapping which shape is
    // visible swaps the name.
    EXPECT_EQ(stage::accessibleName(*pauze), "Pauze");
    pauze->child("pauze_mc")->setVisible(false);
    pauze->child("play_mc")->setVisible(true);
    EXPECT_EQ(stage::accessibleName(*pauze), "Afspelen");

    // A dialog is named by its own texts; its buttons are named by theirs.
    auto vraag = lib.make("vraag");
    EXPECT_EQ(stage::accessibleName(*vraag), "Afsluiten?");
    EXPECT_EQ(stage::accessibleName(*vraag->child("ja_btn")), "Ja");
    // Nothing of its own to read: what it holds names it.
    EXPECT_EQ(stage::accessibleName(*lib.make("plaat")), "Advertentie");
}

}  // namespace
