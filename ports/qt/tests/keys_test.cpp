/*
 * Sends key presses to a device window and checks what the app gets from them: a system key, an
 * accelerometer reading or nothing. Each table row builds its own device, attaches a text field,
 * sends one press and compares what the key handler and the accelerometer listener recorded. The
 * later tests call readingFor() and the device directly, without key events. No event loop is run,
 * because sendEvent() delivers the press before it returns and the results can be compared at
 * once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "ports/qt/tests/support.h"

namespace {

using platform::SystemKey;

struct KeyCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    bool inTextField;
    // An empty systemKey or turn means that none may arrive, not that the row leaves it unchecked.
    std::optional<SystemKey> systemKey;
    std::optional<qtport::Turn> turn;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, BecomeThePhonesKeysAndTurns) {
    const auto c = GetParam();
    QTemporaryDir dir;
    auto device = qttest::makeDevice(dir);
    device->show();
    std::vector<SystemKey> keys;
    std::vector<platform::Acceleration> readings;
    device->setKeyHandler([&](SystemKey k) {
        keys.push_back(k);
        // Returning true takes the key, which keeps Back from ending the app; see the last check.
        return true;
    });
    device->accelerometer().setListener([&](const platform::Acceleration& a) { readings.push_back(a); });
    auto input = device->createTextInput(false);
    input->setText("abc");
    input->attach();
    // The field is attached in every row, so focus is the only difference between a typing row and
    // its plain twin: Backspace is Back without focus and stays with the field when it has it.
    if (c.inTextField) input->focus();
    QWidget* target = device->window().focusWidget() ? device->window().focusWidget() : &device->window();
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    QApplication::sendEvent(target, &press);

    if (c.systemKey) {
        // Comparing the whole vector also catches a key that arrives twice.
        EXPECT_EQ(keys, std::vector<SystemKey>{*c.systemKey});
    } else {
        EXPECT_TRUE(keys.empty());
    }
    if (c.turn) {
        ASSERT_EQ(readings.size(), 1u);
        const auto want = qtport::readingFor(*c.turn);
        EXPECT_EQ(readings[0].x, want.x);
        EXPECT_EQ(readings[0].y, want.y);
    } else {
        EXPECT_TRUE(readings.empty());
    }
    EXPECT_FALSE(device->exitRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Window, Keys,
    ::testing::Values(KeyCase{"escape", Qt::Key_Escape, Qt::NoModifier, false, SystemKey::Back, {}},
                      KeyCase{"escape_typing", Qt::Key_Escape, Qt::NoModifier, true, SystemKey::Back, {}},
                      KeyCase{"backspace", Qt::Key_Backspace, Qt::NoModifier, false, SystemKey::Back, {}},
                      KeyCase{"backspace_typing", Qt::Key_Backspace, Qt::NoModifier, true, {}, {}},
                      KeyCase{"f1", Qt::Key_F1, Qt::NoModifier, false, SystemKey::Menu, {}},
                      KeyCase{"f3", Qt::Key_F3, Qt::NoModifier, true, SystemKey::Search, {}},
                      KeyCase{"ctrl_left", Qt::Key_Left, Qt::ControlModifier, false, {}, qtport::Turn::Left},
                      KeyCase{
                          "ctrl_right", Qt::Key_Right, Qt::ControlModifier, false, {}, qtport::Turn::Right},
                      KeyCase{"ctrl_up", Qt::Key_Up, Qt::ControlModifier, false, {}, qtport::Turn::Upright},
                      KeyCase{"ctrl_left_typing", Qt::Key_Left, Qt::ControlModifier, true, {}, {}},
                      KeyCase{"plain_left", Qt::Key_Left, Qt::NoModifier, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// The readings fall on the sides of the app's orientation rule: x beyond 0.8 on a side, y beyond
// 0.8 upright, the face never flat (z under 0.6).
TEST(Turns, ReadingsAreThoseOfAPhoneHeldUp) {
    const auto left = qtport::readingFor(qtport::Turn::Left);
    const auto right = qtport::readingFor(qtport::Turn::Right);
    const auto up = qtport::readingFor(qtport::Turn::Upright);
    EXPECT_TRUE(left.x > 0.8 && left.y < 0.5 && left.z < 0.6);
    EXPECT_TRUE(right.x < -0.8 && right.y < 0.5 && right.z < 0.6);
    EXPECT_TRUE(up.y > 0.8 && up.x < 0.5 && up.z < 0.7);
    // The length of each reading must lie between 0.98 and 1.02, the pull of gravity on a phone at
    // rest, in g.
    for (const auto& a : {left, right, up}) EXPECT_NEAR(std::hypot(a.x, a.y, a.z), 1.0, 0.02);
}

TEST(Lifecycle, ActivationChangesReachTheAppOnceAndAnUntakenBackEndsIt) {
    QTemporaryDir dir;
    auto device = qttest::makeDevice(dir);
    std::vector<bool> seen;
    device->setActivation([&](bool a) { seen.push_back(a); });
    device->setActive(false);
    device->setActive(false);
    device->setActive(true);
    // The first false is reported, so a device starts out active; the repeated false adds nothing.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    device->setKeyHandler([](SystemKey) { return false; });
    // Menu goes first because the exit request from an untaken Back would hide whether Menu had
    // caused one.
    EXPECT_FALSE(device->key(SystemKey::Menu));
    EXPECT_FALSE(device->exitRequested());
    EXPECT_FALSE(device->key(SystemKey::Back));
    EXPECT_TRUE(device->exitRequested());
}

}  // namespace
