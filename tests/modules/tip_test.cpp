// The tip wizard's steps: fields, checks and markers, the remembered details, going back and closing.
#include <gtest/gtest.h>

#include "modules/advertising_form.h"
#include "modules/top_bar.h"
#include "tests/modules/tip_rig.h"

namespace {

using namespace tip_testing;

// The rig has already opened the wizard from its menu tile, so the checks start on the first step.
// All four fields exist from the start, but just the two of this step are attached; name and
// address wait for their boxes on a later step.
TEST(TipWizard, TheMenuTileOpensItOnItsFirstStepWithItsFourFields) {
    TipRig t;
    EXPECT_EQ(t.scherm(), Scherm::tipArtikel);
    EXPECT_EQ(t.wizard().node()->x(), 0);
    // The table holds positions in the design's own units, and v is the canvas ratio that turns
    // them into device units. With a v of 2, the title field would sit at x 20, y 130 and measure
    // 600 by 60.
    const double v = t.rig.app->canvas().verhouding;
    struct FieldCase {
        tipwidget::Veld veld;
        bool multiline;
        int maxChars;
        platform::Capitalise capitalise;
        platform::Keyboard keyboard;
        double y, height;
        bool attached;
    };
    const FieldCase fields[] = {
        {tipwidget::titelTXT, false, 50, platform::Capitalise::Sentences, platform::Keyboard::Text, 65, 30,
         true},
        {tipwidget::berichtTXT, true, 0, platform::Capitalise::Sentences, platform::Keyboard::Text, 120, 140,
         true},
        {tipwidget::naamTXT, false, 50, platform::Capitalise::Words, platform::Keyboard::Text, 105, 30,
         false},
        {tipwidget::emailTXT, false, 50, platform::Capitalise::None, platform::Keyboard::Email, 202, 30,
         false},
    };
    // What all four fields share, such as the left edge, width, font size and locale, is checked
    // with fixed values here; the table carries what differs between them.
    for (const auto& s : fields) {
        auto& f = t.field(s.veld);
        SCOPED_TRACE(s.veld);
        EXPECT_EQ(f.multiline(), s.multiline);
        EXPECT_EQ(f.maxChars(), s.maxChars);
        EXPECT_EQ(f.capitalise(), s.capitalise);
        EXPECT_EQ(f.keyboard(), s.keyboard);
        EXPECT_NEAR(f.rect().x, 10 * v, 1e-9);
        EXPECT_NEAR(f.rect().y, s.y * v, 1e-9);
        EXPECT_NEAR(f.rect().width, 300 * v, 1e-9);
        EXPECT_NEAR(f.rect().height, s.height * v, 1e-9);
        EXPECT_NEAR(f.fontSize(), 17 * v, 1e-9);
        EXPECT_TRUE(f.autoCorrect());
        EXPECT_EQ(f.locale(), "nl_NL");
        EXPECT_EQ(f.attached(), s.attached);
    }
    EXPECT_TRUE(t.field(tipwidget::titelTXT).focused());
    // A screen reader calls each field by the label beside it.
    EXPECT_EQ(t.field(tipwidget::titelTXT).accessibleName(), "Titel van je tip");
    EXPECT_EQ(t.field(tipwidget::berichtTXT).accessibleName(), "Wat is er aan de hand?");
    EXPECT_EQ(t.field(tipwidget::naamTXT).accessibleName(), "Je naam");
    EXPECT_EQ(t.field(tipwidget::emailTXT).accessibleName(), "Je e-mailadres");
    EXPECT_EQ(t.text("illu.foto_cb.vraag"), "Foto toevoegen?");
    EXPECT_EQ(t.text("vermelding.vermelding_cb.vraag"), "Mijn naam vermelden");
    EXPECT_EQ(t.text("vermelding.email_cb.vraag"), "Mij op de hoogte houden");
    // A title longer than the limit is cut at 50 characters.
    t.field(tipwidget::titelTXT).type(std::string(60, 'x'));
    // 60 characters go in and 50 stay, the same figure as the field's maxChars in the table above.
    EXPECT_EQ(t.field(tipwidget::titelTXT).text().size(), 50U);
}

// One round of the first step's check. The focus column is read when the wizard stays on the step;
// in the rows that go on it is a filler.
struct ArticleCase {
    const char* title;
    const char* text;
    bool titleMarker, textMarker;
    tipwidget::Veld focus;
    Scherm after;
};
class TipArticleCheck : public ::testing::TestWithParam<ArticleCase> {};
// Both texts are typed before a single press of next, so one check has to judge the two fields
// together and mark each missing one in the same round.
TEST_P(TipArticleCheck, MarksWhatIsMissingAndFocusesTheFirstOrGoesOn) {
    const auto c = GetParam();
    TipRig t;
    t.field(tipwidget::titelTXT).type(c.title);
    t.field(tipwidget::berichtTXT).type(c.text);
    t.next();
    EXPECT_EQ(t.scherm(), c.after);
    EXPECT_EQ(t.shown("titelrood"), c.titleMarker);
    EXPECT_EQ(t.shown("berichtrood"), c.textMarker);
    // What the marker says is missing, the marked field says too.
    EXPECT_EQ(t.field(tipwidget::titelTXT).accessibleDescription(), c.titleMarker ? "Vul een titel in." : "");
    EXPECT_EQ(t.field(tipwidget::berichtTXT).accessibleDescription(),
              c.textMarker ? "Vertel wat er aan de hand is." : "");
    // A refused step keeps the focus on the first missing field. A passed step shows the photo
    // part and detaches both text fields, which would otherwise stay over the next screen.
    if (c.after == Scherm::tipArtikel) {
        EXPECT_TRUE(t.field(c.focus).focused());
    } else {
        EXPECT_TRUE(t.shown("illu"));
        for (auto v : {tipwidget::titelTXT, tipwidget::berichtTXT}) EXPECT_FALSE(t.field(v).attached());
    }
}
// With both fields empty both markers show and the title gets the focus, since it comes first. The
// last two rows fix that spaces count as filled in: a text of three spaces or a title of one space
// goes on to the photo step.
INSTANTIATE_TEST_SUITE_P(
    Cases, TipArticleCheck,
    ::testing::Values(ArticleCase{"", "", true, true, tipwidget::titelTXT, Scherm::tipArtikel},
                      ArticleCase{"", "Een boom", true, false, tipwidget::titelTXT, Scherm::tipArtikel},
                      ArticleCase{"Boom", "", false, true, tipwidget::berichtTXT, Scherm::tipArtikel},
                      ArticleCase{"Boom", "   ", false, false, tipwidget::titelTXT, Scherm::tipIllustratie},
                      ArticleCase{" ", "Een boom", false, false, tipwidget::titelTXT,
                                  Scherm::tipIllustratie}));

// The first press marks both fields. After the title is filled the second press clears its marker
// and leaves the one for the text, so markers follow the latest check and do not pile up.
TEST(TipWizard, AMarkerGoesAwayAtTheNextCheck) {
    TipRig t;
    t.next();
    ASSERT_TRUE(t.shown("titelrood"));
    t.field(tipwidget::titelTXT).type("Boom");
    t.next();
    EXPECT_FALSE(t.shown("titelrood"));
    EXPECT_TRUE(t.shown("berichtrood"));
}

// One round of the mention step's check. The marker is "naam", "email" or empty, and the message
// is expected twice: in the step's message line and as the description of the marked field.
struct MentionCase {
    bool nameBox;
    const char* name;
    bool emailBox;
    const char* email;
    const char* message;  // "" when it passes
    const char* marker;
};
class TipMentionCheck : public ::testing::TestWithParam<MentionCase> {};
// The first row has both details wrong and expects the name's message alone, so the check stops at
// the first fault it finds.
TEST_P(TipMentionCheck, ChecksOnlyTheTickedDetailsNameFirst) {
    const auto c = GetParam();
    TipRig t;
    // The photo step may be passed without a photo. The ASSERT stops the case here if the wizard
    // is not on the mention step, because the taps below need its boxes.
    t.toPhotoStep();
    t.next();
    ASSERT_EQ(t.scherm(), Scherm::tipVermelding);
    if (c.nameBox) t.tap("vermelding.vermelding_cb");
    // The text is typed whether or not the box is ticked. That lets a row put a wrong address
    // behind an unticked box and expect it to be ignored.
    t.field(tipwidget::naamTXT).type(c.name);
    if (c.emailBox) t.tap("vermelding.email_cb");
    t.field(tipwidget::emailTXT).type(c.email);
    t.next();
    EXPECT_EQ(t.text("vermelding.tekst"), c.message);
    // The marker is a const char*, so it is wrapped in a std::string to compare its characters; a
    // bare == would compare addresses. At most one of the two markers may show.
    EXPECT_EQ(t.shown("vermelding.naam.rood"), std::string(c.marker) == "naam");
    EXPECT_EQ(t.shown("vermelding.email.rood"), std::string(c.marker) == "email");
    EXPECT_EQ(t.field(tipwidget::naamTXT).accessibleDescription(),
              std::string(c.marker) == "naam" ? c.message : "");
    EXPECT_EQ(t.field(tipwidget::emailTXT).accessibleDescription(),
              std::string(c.marker) == "email" ? c.message : "");
    if (std::string(c.marker) == "naam") {
        EXPECT_TRUE(t.field(tipwidget::naamTXT).focused());
    }
    if (std::string(c.marker) == "email") {
        EXPECT_TRUE(t.field(tipwidget::emailTXT).focused());
    }
    // An empty message means the step passed, so the wizard must be on the last step; with a
    // message it must not have moved.
    EXPECT_EQ(t.scherm(), std::string(c.message).empty() ? Scherm::tipVersturen : Scherm::tipVermelding);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, TipMentionCheck,
    ::testing::Values(
        MentionCase{true, "", true, "geen adres", "Vul uw naam in.", "naam"},
        MentionCase{false, "", true, "", "Vul uw e-mail adres in.", "email"},
        MentionCase{true, "Jan", true, "jan@vevuzu", "Het e-mail adres lijkt niet correct.", "email"},
        MentionCase{true, "Jan", true, " jan@vevuzu.nl", "Het e-mail adres lijkt niet correct.", "email"},
        MentionCase{false, "", false, "geen adres", "", ""}, MentionCase{true, "Jan", false, "", "", ""},
        MentionCase{true, "Jan", true, "jan@vevuzu.nl", "", ""}));

// A box governs two things that must change together: the visible part of the step and the
// attached state of its input field. Ticking also moves the focus into the field.
TEST(TipWizard, TheMentionBoxesShowAndHideTheirFieldsWhichKeepTheirText) {
    TipRig t;
    t.toPhotoStep();
    t.next();
    EXPECT_FALSE(t.shown("vermelding.naam"));
    EXPECT_FALSE(t.field(tipwidget::naamTXT).attached());
    t.tap("vermelding.vermelding_cb");
    EXPECT_TRUE(t.shown("vermelding.vermelding_cb.vinkje"));
    EXPECT_TRUE(t.shown("vermelding.naam"));
    EXPECT_TRUE(t.field(tipwidget::naamTXT).attached());
    EXPECT_TRUE(t.field(tipwidget::naamTXT).focused());
    t.field(tipwidget::naamTXT).type("Jan");
    t.tap("vermelding.vermelding_cb");
    EXPECT_FALSE(t.shown("vermelding.naam"));
    EXPECT_FALSE(t.field(tipwidget::naamTXT).attached());
    // Unticking only detaches the field, so the name typed earlier is back as soon as the box is
    // ticked again.
    t.tap("vermelding.vermelding_cb");
    EXPECT_EQ(t.field(tipwidget::naamTXT).text(), "Jan");
}

// Reaching the last step stores the ticked details at once; a later wizard shows them ticked, also
// after the box was unticked, and so does the next start of the app.
TEST(TipWizard, RemembersTheTickedNameAndAddressOnReachingTheLastStep) {
    // The steps below matter in this order: store, untick, close, open a new wizard, then restart.
    // Each stage checks the same stored name against a new way of losing it.
    TipRig t;
    t.toPhotoStep();
    t.next();
    t.mention("Marieke de Wit", "marieke@vevuzu.nl");
    ASSERT_EQ(t.scherm(), Scherm::tipVersturen);
    EXPECT_EQ(t.rig.app->opgeslagen().tipnaam, "Marieke de Wit");
    EXPECT_EQ(t.rig.app->opgeslagen().tipemail, "marieke@vevuzu.nl");
    // Nothing has been posted at this point, so the storing cannot depend on a successful send.
    EXPECT_TRUE(t.sent("content_control_file.php").empty()) << "stored without sending";

    t.rig.device->key(platform::SystemKey::Back);  // 203 -> 202
    t.tap("vermelding.vermelding_cb");             // unticked again
    t.next();
    EXPECT_EQ(t.rig.app->opgeslagen().tipnaam, "Marieke de Wit") << "unticking forgets nothing";
    // Four taps are needed from the last step: 203 to 202, 201 and 200, and the fourth closes the
    // wizard.
    t.tap("widgetbalk.terug_btn");
    t.tap("widgetbalk.terug_btn");
    t.tap("widgetbalk.terug_btn");
    t.tap("widgetbalk.terug_btn");
    // The closed wizard leaves the screen with a delay; the clock runs past it before a new one is
    // opened.
    t.rig.device->advance(600);
    t.open();
    // These boxes belong to the mention step but are read while the new wizard is still on its
    // first step, so the stored details are filled in on opening.
    EXPECT_TRUE(t.shown("vermelding.vermelding_cb.vinkje"));
    EXPECT_TRUE(t.shown("vermelding.email_cb.vinkje"));
    EXPECT_EQ(t.field(tipwidget::naamTXT).text(), "Marieke de Wit");
    EXPECT_EQ(t.field(tipwidget::titelTXT).text(), "") << "the tip itself is not kept";

    // After a new process the app can no longer lean on values held in memory, so what it reports
    // here has to come from the device's storage.
    t.rig.restartProcess();
    t.rig.start();
    EXPECT_EQ(t.rig.app->opgeslagen().tipnaam, "Marieke de Wit");
    EXPECT_EQ(t.rig.app->opgeslagen().tipemail, "marieke@vevuzu.nl");
}

TEST(TipWizard, WithNothingStoredTheBoxesStartUnticked) {
    TipRig t;
    EXPECT_FALSE(t.shown("vermelding.vermelding_cb.vinkje"));
    EXPECT_FALSE(t.shown("vermelding.email_cb.vinkje"));
    t.toPhotoStep();
    t.next();
    // The first press passes the photo step and the second the mention step. With both boxes
    // unticked there is nothing to check there, so empty fields do not hold the wizard back.
    t.next();
    EXPECT_EQ(t.scherm(), Scherm::tipVersturen);
    EXPECT_FALSE(t.rig.app->opgeslagen().tipnaam);
    // The device must hold no entry at all for the name, which differs from holding an empty one.
    EXPECT_TRUE(t.rig.device->memory().get("tipnaam") == std::nullopt);
}

// The back key and the back arrow step back through the same screens.
TEST(TipWizard, BackKeyAndBackArrowStepBackAndCloseFromTheFirstStep) {
    // A fresh rig for each way of going back makes both start from the same state, so the second
    // round cannot profit from the first.
    for (const bool arrow : {false, true}) {
        SCOPED_TRACE(arrow ? "arrow" : "key");
        TipRig t;
        auto back = [&] {
            if (arrow)
                t.tap("widgetbalk.terug_btn");
            else
                t.rig.device->key(platform::SystemKey::Back);
        };
        t.toPhotoStep();
        t.next();
        t.next();
        ASSERT_EQ(t.scherm(), Scherm::tipVersturen);
        // Starting at the last step, three steps back pass the mention and photo steps and end at
        // the first.
        for (const Scherm expected : {Scherm::tipVermelding, Scherm::tipIllustratie, Scherm::tipArtikel}) {
            back();
            EXPECT_EQ(t.scherm(), expected);
        }
        // Going back attaches the first step's fields again with their text intact; the title is
        // the one filled in on the way to the photo step.
        EXPECT_TRUE(t.field(tipwidget::titelTXT).attached());
        EXPECT_EQ(t.field(tipwidget::titelTXT).text(), "Boom op de Zeeweg");
        back();
        EXPECT_EQ(t.scherm(), Scherm::voorpagina) << "the screen under the menu";
        // The fields must be gone as soon as the wizard closes, before the clock moves. The
        // wizard's own node is checked after 600 ms, once its closing has run.
        for (auto v : {tipwidget::titelTXT, tipwidget::berichtTXT, tipwidget::naamTXT, tipwidget::emailTXT})
            EXPECT_FALSE(t.field(v).attached());
        t.rig.device->advance(600);
        EXPECT_EQ(t.wizard().node()->parent(), nullptr);
        EXPECT_TRUE(t.rig.app->nav().menuNeer) << "the menu stays open behind it";
    }
}

TEST(TipWizard, OpenedOverACategoryListItGivesThatScreenBack) {
    // The rig starts with the wizard open, so it is closed and given time to leave before the
    // screen underneath is changed.
    TipRig t;
    t.tap("widgetbalk.terug_btn");
    t.rig.device->advance(600);
    as<state::NavigatieOps>(*t.rig.app)
        .setScherm(Scherm::categorie);  // the menu was opened over a category list
    // The cast is to a reference, so a menu of another type throws std::bad_cast here instead of
    // passing a null pointer on.
    dynamic_cast<modules::bovenbalk&>(*t.rig.app->run().menu).startFlip(true);
    t.open();
    EXPECT_EQ(t.scherm(), Scherm::tipArtikel);
    t.tap("widgetbalk.terug_btn");
    // The wizard returns to the screen it was opened over. In the back test that is the front
    // page; here it must be the category list.
    EXPECT_EQ(t.scherm(), Scherm::categorie);
}

// Closing the soft keyboard leaves no field with the focus, in the tip wizard and in the
// advertising form alike.
TEST(TipWizard, ClosingTheKeyboardClearsTheFocus) {
    // In both forms the focus is asserted before the keyboard closes. Without that, a field that
    // never had the focus would pass the final check as well.
    TipRig t;
    auto& title = t.field(tipwidget::titelTXT);
    ASSERT_TRUE(title.focused());
    title.closeKeyboard();
    EXPECT_EQ(t.rig.device->focusedInput(), nullptr);

    t.tap("widgetbalk.terug_btn");
    t.rig.device->advance(600);
    tapCentre(*t.rig.device, *t.rig.app->run().display.bovenbalk->find("wlijst2.adverteren"));
    t.rig.device->advance(600);
    auto* form =
        dynamic_cast<modules::adverterenWidget*>(t.rig.app->run().modules[modules::ModuleSlot::adverteren]);
    // A pointer cast gives null when the module is absent or of another type; the ASSERT stops the
    // test before form is used.
    ASSERT_NE(form, nullptr);
    // The simulator's own input type is needed here, because closing the keyboard as a user would
    // is done through it.
    auto& contact = static_cast<sim::SimTextInput&>(form->veld(modules::adverterenWidget::kContact));
    ASSERT_TRUE(contact.focused());
    contact.closeKeyboard();
    EXPECT_EQ(t.rig.device->focusedInput(), nullptr);
}

}  // namespace

namespace {

using namespace tip_testing;

// Each detail is stored only when its own box is ticked on reaching the last step, whatever the
// other box and the field's text.
TEST(TipWizard, EachDetailIsRememberedOnlyWithItsBoxTicked) {
    // The two loops give four cases, from both details remembered to neither.
    for (const bool nameTicked : {true, false}) {
        for (const bool emailTicked : {true, false}) {
            SCOPED_TRACE(std::string(nameTicked ? "name" : "-") + (emailTicked ? " email" : " -"));
            TipRig t;
            t.toPhotoStep();
            t.next();
            // Both fields filled, then the boxes set as the case says.
            t.tap("vermelding.vermelding_cb");
            t.field(tipwidget::naamTXT).type("Marieke de Wit");
            t.tap("vermelding.email_cb");
            t.field(tipwidget::emailTXT).type("marieke@vevuzu.nl");
            // Unticking after typing leaves the text in its field, so an unremembered detail is
            // due to the box and not to an empty field.
            if (!nameTicked) t.tap("vermelding.vermelding_cb");
            if (!emailTicked) t.tap("vermelding.email_cb");
            t.next();
            ASSERT_EQ(t.scherm(), Scherm::tipVersturen);
            EXPECT_EQ(t.rig.app->opgeslagen().tipnaam.has_value(), nameTicked);
            EXPECT_EQ(t.rig.app->opgeslagen().tipemail.has_value(), emailTicked);
            // The device's memory has to agree with what the app reports, so the stored state is
            // checked on both sides for the address.
            EXPECT_EQ(t.rig.device->memory().get("tipemail").has_value(), emailTicked);
        }
    }
}

// Step 1 puts the focus in the title, on opening and on coming back from step 2.
TEST(TipWizard, TheFirstStepFocusesTheTitle) {
    TipRig t;
    // The addresses are compared, so it must be this very field object that has the focus, not one
    // with the same content.
    EXPECT_EQ(t.rig.device->focusedInput(), &t.field(tipwidget::titelTXT));
    t.toPhotoStep();
    EXPECT_NE(t.rig.device->focusedInput(), &t.field(tipwidget::titelTXT));
    t.rig.device->key(platform::SystemKey::Back);  // 201 -> 200
    EXPECT_EQ(t.scherm(), Scherm::tipArtikel);
    EXPECT_EQ(t.rig.device->focusedInput(), &t.field(tipwidget::titelTXT));
}

// The photo step's message line is emptied each time the step shows.
TEST(TipWizard, ThePhotoStepsMessageIsEmptiedWhenItShowsAgain) {
    TipRig t;
    t.toPhotoStep();
    // These bytes are not an image, so the pick comes back with something the step cannot use and
    // the message line is filled.
    t.pick(std::string("geen foto"));
    ASSERT_EQ(t.text("illu.tekst"), "De foto kon niet worden geselecteerd.");
    t.next();
    t.rig.device->key(platform::SystemKey::Back);  // 202 -> 201
    EXPECT_EQ(t.scherm(), Scherm::tipIllustratie);
    EXPECT_EQ(t.text("illu.tekst"), "");
    // The message is raised a second time and the step is left the other way, back to the first.
    // Both ways of returning must empty the line.
    t.pick(std::string("geen foto"));
    t.rig.device->key(platform::SystemKey::Back);  // 201 -> 200
    // The title and text are still filled in, so the first step lets the wizard through again.
    t.next();
    EXPECT_EQ(t.text("illu.tekst"), "");
}

// Without a picker the photo box stays inert for the rest of the wizard, also after leaving the
// step and coming back; with one, it opens the picker again.
TEST(TipWizard, WithoutAPickerThePhotoBoxStaysInert) {
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available);
        TipRig t;
        // The picker's availability is set before the photo step is reached, so the first pick
        // already meets it.
        t.rig.device->photos().setAvailable(available);
        t.toPhotoStep();
        t.pick(std::nullopt);
        t.rig.device->key(platform::SystemKey::Back);  // 201 -> 200
        t.next();
        // The pick in the first visit may have been counted already, so the count is noted here
        // and the tap is judged by whether it rises.
        const int picks = t.rig.device->photos().picks();
        // An empty answer is put ready for the picker. When it does open, no photo comes back, so
        // the tick and the large picture must stay hidden in both rounds.
        t.rig.device->photos().queue(std::nullopt);
        t.tap("illu.foto_cb");
        t.rig.device->advance(100);
        EXPECT_EQ(t.rig.device->photos().picks() > picks, available);
        EXPECT_FALSE(t.shown("illu.foto_cb.vinkje"));
        EXPECT_FALSE(t.shown("illu.grootpic"));
        // Whatever happened to the picker, the user must still be able to go on or back.
        EXPECT_TRUE(t.shown("volgende_btn"));
        EXPECT_TRUE(t.shown("widgetbalk.terug_btn"));
    }
}

}  // namespace
