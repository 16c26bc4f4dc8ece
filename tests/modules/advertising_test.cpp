/*
 * Checks the e-mail rule by itself and then the advertising form as a reader uses it: opened from
 * the menu, filled in, sent or left with the back key. `FormRig` starts the app and opens the
 * form, so each test begins with the fields on screen. Fields are reached by index: 0 contact, 1
 * company, 2 telephone, 3 e-mail address. What was sent, or that nothing was, is read from the
 * simulated network.
 */
#include <gtest/gtest.h>

#include "modules/advertising_form.h"
#include "modules/e_mail.h"
#include "modules/top_bar.h"
#include "platform/form_codec.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

struct EmailCase {
    const char* text;
    bool ok;
};
class EmailRule : public ::testing::TestWithParam<EmailCase> {};
TEST_P(EmailRule, Matches) {
    EXPECT_EQ(modules::checkEmail(GetParam().text), GetParam().ok) << GetParam().text;
}
// Capitals pass and nothing is trimmed, so one trailing space is enough to refuse. The last label
// may have the four letters of "info" but not the six of "museum".
INSTANTIATE_TEST_SUITE_P(
    Addresses, EmailRule,
    ::testing::Values(EmailCase{"lezer@vevuzu.nl", true}, EmailCase{"a.b-c_d@mail.example.info", true},
                      EmailCase{"A1@X.NL", true}, EmailCase{"", false}, EmailCase{".lezer@vevuzu.nl", false},
                      EmailCase{"lezer@vevuzu", false}, EmailCase{"lezer@vevuzu.museum", false},
                      EmailCase{"le zer@vevuzu.nl", false}, EmailCase{"lezer@@vevuzu.nl", false},
                      EmailCase{"lezer@vevuzu.nl ", false}));

// The advertising form opened from the menu over the front page.
struct FormRig {
    FormRig() {
        routeEdition(rig, EditionFixture{});
        rig.startOnFrontPage();
        rig.openFromMenu("wlijst2.adverteren", 600);
    }
    modules::adverterenWidget& form() {
        return rig.module<modules::adverterenWidget>(modules::ModuleSlot::adverteren);
    }
    // The cast holds because the app runs on the simulated device, whose text inputs are
    // `SimTextInput`.
    sim::SimTextInput& field(std::size_t i) { return static_cast<sim::SimTextInput&>(form().veld(i)); }
    void send() { tapCentre(*rig.device, *form().node()->child("opsturen_btn")); }
    AppRig rig;
};

TEST(AdvertisingForm, OpensWithItsFieldsAndTheFocusInTheFirst) {
    FormRig f;
    EXPECT_EQ(f.rig.app->nav().scherm, state::Scherm::adverteren);
    EXPECT_EQ(f.form().node()->x(), 0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(f.field(i).attached());
    EXPECT_TRUE(f.field(0).focused());
    EXPECT_EQ(f.field(0).maxChars(), 50);
    // A field's rectangle and font size are in screen pixels, the layout in canvas units: at a
    // `verhouding` of 2, 278 units become 556 pixels.
    EXPECT_NEAR(f.field(3).rect().y, 278 * f.rig.app->canvas().verhouding, 1e-9);
    EXPECT_NEAR(f.field(0).fontSize(), 17 * f.rig.app->canvas().verhouding, 1e-9);
    EXPECT_TRUE(f.field(3).autoCorrect());
    EXPECT_EQ(f.field(3).locale(), "nl_NL");
    // A screen reader calls each field by the label beside it.
    const char* names[] = {"Contactpersoon, verplicht", "Bedrijfsnaam", "Telefoonnummer",
                           "E-mailadres, verplicht"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(f.field(i).accessibleName(), names[i]);
}

struct CheckCase {
    const char* contact;
    const char* email;
    const char* message;
    const char* marker;
};
class FormCheck : public ::testing::TestWithParam<CheckCase> {};
// The contact is checked before the e-mail address, so with both empty only the contact is
// reported. An empty address and a malformed one share the marker `rood2` but differ in message.
TEST_P(FormCheck, ShowsTheFirstProblemWithItsMarker) {
    FormRig f;
    f.field(0).type(GetParam().contact);
    f.field(3).type(GetParam().email);
    f.send();
    EXPECT_EQ(f.form().melding(), GetParam().message);
    EXPECT_TRUE(f.form().node()->child(GetParam().marker)->visible());
    // The marked field says what is missing; the other says nothing.
    const bool contact = std::string(GetParam().marker) == "rood1";
    // Only fields 0 and 3 can be marked, so whichever is not at fault must have an empty
    // description.
    EXPECT_EQ(f.field(contact ? 0 : 3).accessibleDescription(), GetParam().message);
    EXPECT_EQ(f.field(contact ? 3 : 0).accessibleDescription(), "");
    EXPECT_TRUE(f.rig.device->net().requestsTo(std::string(kBase) + "hier_adverteren.php").empty());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, FormCheck,
    ::testing::Values(CheckCase{"", "", "Vul een contactpersoon in.", "rood1"},
                      CheckCase{"Jan", "", "Vul uw e-mail adres in.", "rood2"},
                      CheckCase{"Jan", "jan@vevuzu", "Het e-mail adres lijkt niet correct.", "rood2"},
                      // Once slow to reject: many short labels, wrong at the end.
                      CheckCase{"Jan", "a@a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.!",
                                "Het e-mail adres lijkt niet correct.", "rood2"}));

TEST(AdvertisingForm, SendsTheFiveVariablesAndThanksAtOnce) {
    FormRig f;
    f.field(0).type("Jan de Bakker");
    // The telephone number is not checked: the letters are sent as typed. The company name, left
    // empty, is still sent as an empty `naam`.
    f.field(2).type("06 12 ab");
    f.field(3).type("jan@bakkerij.nl");
    f.send();
    const auto sent = f.rig.device->net().requestsTo(std::string(kBase) + "hier_adverteren.php");
    ASSERT_EQ(sent.size(), 1U);
    const std::vector<std::pair<std::string, std::string>> expected = {{"bnaam", "Jan de Bakker"},
                                                                       {"naam", ""},
                                                                       {"tel", "06 12 ab"},
                                                                       {"email", "jan@bakkerij.nl"},
                                                                       {"uitgave", "13"}};
    // The decoded pairs are compared as a list, so their order counts as well as their values. The
    // 13 is the edition's number from `uitgaveBI`.
    EXPECT_EQ(platform::decodeForm(sent[0].body), expected);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(f.field(i).attached());
    auto panel = f.form().node()->child("opsturen");
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->childAs<stage::TextField>("tekst")->text(),
              "Bedankt, we zullen z.s.m. contact met u opnemen.");
    EXPECT_FALSE(f.rig.app->lader().ladernu);
    tapCentre(*f.rig.device, *panel->child("ok_btn"));
    // The screen number changes on the tap itself, while the form's node is only expected to be
    // gone after the advance below.
    EXPECT_EQ(f.rig.app->nav().scherm, state::Scherm::voorpagina);
    f.rig.device->advance(600);
    EXPECT_EQ(f.form().node()->parent(), nullptr);
    EXPECT_TRUE(f.rig.app->nav().menuNeer);  // the menu stays open behind it
}

// The input fields must be detached on the key press, before the advance that lets the form's node
// go. The contact typed is dropped: no request is made.
TEST(AdvertisingForm, TheBackKeyClosesItAndNoFieldStays) {
    FormRig f;
    f.field(0).type("Jan");
    f.rig.device->key(platform::SystemKey::Back);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(f.field(i).attached());
    EXPECT_EQ(f.rig.app->nav().scherm, state::Scherm::voorpagina);
    f.rig.device->advance(600);
    EXPECT_EQ(f.form().node()->parent(), nullptr);
    EXPECT_TRUE(f.rig.device->net().requestsTo(std::string(kBase) + "hier_adverteren.php").empty());
}

}  // namespace
