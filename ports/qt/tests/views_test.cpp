/*
 * Tests the text fields, the picker and the script language on a real device window. The fixture
 * makes and shows a new device for each test, and most input goes in as script lines, the way a
 * scripted run would give it. Tests that only need the script to end use play(); those that need
 * its status, or must act while it runs, make their own ScriptRunner and wait for the status to
 * leave -1. Fields report through their keyboard-closed callback, which the tests count.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ports/qt/qt_device.h"
#include "ports/qt/script.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::waitFor;

class ViewsTest : public ::testing::Test {
  protected:
    // Declared before the device, so it is destroyed after it and the store's directory outlives
    // its user.
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device;

    void SetUp() override {
        device = qttest::makeDevice(dir);
        device->show();
    }

    QColor pixel(int x, int y) { return device->window().grab().toImage().pixelColor(x, y); }

    // Plays script lines on the window and waits for the end.
    void play(const std::string& source) { qttest::playScript(*device, source); }
};

// One field and what is typed into it. The typed text becomes the rest of a `type` line, so it
// cannot hold a line break.
struct InputCase {
    bool multiline;
    // 0 means no limit; otherwise it counts characters, not bytes: with 4, "Zoë Ünal" gives "Zoë
    // ", which is 5 bytes in UTF-8.
    int maxChars;
    const char* typed;
    const char* expected;
};

class TextInputTyping : public ViewsTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(TextInputTyping, TakesTypedTextUpToItsLimitAndTellsWhenTheKeyboardCloses) {
    const auto c = GetParam();
    auto input = device->createTextInput(c.multiline);
    int closed = 0;
    input->setKeyboardClosed([&] { ++closed; });
    input->setRect({20, 40, 280, c.multiline ? 120.0 : 36.0});
    input->setFontSize(21);
    input->setMaxChars(c.maxChars);
    input->attach();
    input->focus();
    play(std::string("type ") + c.typed + "\n");
    EXPECT_EQ(input->text(), c.expected);
    // Typing, even past the limit, must not close the keyboard; only the tap that follows may.
    EXPECT_EQ(closed, 0);
    // The tallest field ends at y 160 (40 + 120), so y 400 is outside both kinds in the window of
    // 480.
    play("tap 160 400\n");  // on the canvas, away from the field
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(input->text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, TextInputTyping,
                         ::testing::Values(InputCase{false, 0, "Jan de Vries", "Jan de Vries"},
                                           // Characters outside the BMP, each one key.
                                           InputCase{false, 0, "Duin \U0001F30A zon \u2600\U0001F600",
                                                     "Duin \U0001F30A zon \u2600\U0001F600"},
                                           InputCase{true, 0, "\U0001F333\U0001F333", "\U0001F333\U0001F333"},
                                           InputCase{false, 5, "Jan de Vries", "Jan d"},
                                           InputCase{true, 0, "Brand bij de molen", "Brand bij de molen"},
                                           InputCase{true, 8, "Brand bij de molen", "Brand bi"},
                                           InputCase{false, 4, "Zoë Ünal", "Zoë "}),
                         [](const auto& info) {
                             // Gives names such as line_max5_3. The index keeps them unique, as
                             // several cases share the same kind and limit.
                             return std::string(info.param.multiline ? "lines" : "line") + "_max" +
                                    std::to_string(info.param.maxChars) + "_" + std::to_string(info.index);
                         });

// The detach takes the focus away without counting as a close, so the callback stays silent.
TEST_F(ViewsTest, DetachedFieldTakesNoTypingAndReportsNoClose) {
    auto input = device->createTextInput(false);
    int closed = 0;
    input->setKeyboardClosed([&] { ++closed; });
    input->attach();
    input->focus();
    input->detach();
    EXPECT_EQ(closed, 0);
    auto script = qtport::parseScript("type abc\n");
    // -1 stands for still running, as the runner reports 0 or more. play() would not do here: it
    // drops the status, and the failing step is what is tested.
    int status = -1;
    qtport::ScriptRunner runner(*device, std::move(script), {}, [&](int s) { status = s; });
    runner.start();
    ASSERT_TRUE(waitFor([&] { return status >= 0; }, 5000));
    EXPECT_EQ(status, 1);  // no field had the focus
    EXPECT_EQ(input->text(), "");
}

// Going from one field to the next keeps the keyboard open; when it closes, no field keeps the
// focus once the app gives it back to the canvas.
TEST_F(ViewsTest, MovingBetweenFieldsKeepsTheKeyboardAndClearingTheFocusEmptiesIt) {
    auto first = device->createTextInput(false);
    auto second = device->createTextInput(true);
    int closed = 0;
    // Both fields share one counter, so a close reported by either would show up when the focus
    // moves between them.
    for (auto* f : {first.get(), second.get()}) {
        f->setKeyboardClosed([&] {
            ++closed;
            // Plays the app's part: without this call the test would not show that the focus is
            // really gone after the close.
            device->clearFocus();
        });
        f->attach();
    }
    first->setRect({20, 40, 280, 36});
    second->setRect({20, 100, 280, 120});
    first->focus();
    // The second field covers x 20 to 300 and y 100 to 220, so this point is well inside it; the
    // first ends at y 76.
    play("tap 100 150\n");  // into the second field
    EXPECT_EQ(closed, 0);
    play("type Zeeweg\n");
    EXPECT_EQ(second->text(), "Zeeweg");
    play("tap 160 400\n");  // on the canvas
    EXPECT_EQ(closed, 1);
    // Typing once more is the probe for the focus: the step fails with status 1 when no field can
    // take the text.
    auto script = qtport::parseScript("type abc\n");
    int status = -1;
    qtport::ScriptRunner runner(*device, std::move(script), {}, [&](int s) { status = s; });
    runner.start();
    ASSERT_TRUE(waitFor([&] { return status >= 0; }, 5000));
    EXPECT_EQ(status, 1) << "no field has the focus any more";
}

// In script mode the picker opens no dialog: `pick` answers its request, before or after it.
TEST_F(ViewsTest, ScriptAnswersThePicker) {
    const QString file = dir.filePath("foto.png");
    QImage(40, 30, QImage::Format_RGB32).save(file);
    // An answer without a value is a cancelled pick; one with a value holds the bytes of the file.
    std::vector<std::optional<std::string>> answers;
    auto ask = [&] {
        device->picker().pick([&](std::optional<std::string> b) { answers.push_back(std::move(b)); });
    };
    // Three picks for two requests: the picture, a cancel, and a file that does not exist, which
    // makes the script end with status 1.
    auto script =
        qtport::parseScript("pick " + file.toStdString() + "\nwait 50\npick cancel\nwait 50\npick " +
                            dir.filePath("geen.png").toStdString() + "\n");
    ASSERT_TRUE(script.error.empty()) << script.error;
    int status = -1;
    qtport::ScriptRunner runner(*device, std::move(script), {}, [&](int s) { status = s; });
    runner.start();
    ask();  // answered by the first step
    // The second request is made only once the first is answered, so each one meets the step meant
    // for it.
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }, 5000));
    ask();  // waits for the cancel
    ASSERT_TRUE(waitFor([&] { return status >= 0; }, 5000));
    ASSERT_EQ(answers.size(), 2U);
    // Guards the reads below, which need a value to be there.
    ASSERT_TRUE(answers[0]);
    // A PNG file starts with one byte that is not a letter, so its name is at positions 1 to 3.
    EXPECT_EQ(answers[0]->substr(1, 3), "PNG");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(*answers[0], written.readAll().toStdString()) << "the file's bytes, all of them";
    EXPECT_FALSE(answers[1]);
    EXPECT_EQ(status, 1) << "a file that cannot be read fails its step";
    EXPECT_TRUE(device->picker().available());
}

TEST(Script, ReadsEveryStepAndRejectsBadLines) {
    const auto good = qtport::parseScript(
        "# demo\nwait 100\ntap 10 20\ndrag 1 2 3 4 500\nback\nmenu\nturn left\ntype Hallo wereld\n"
        "activate\ndeactivate\nshot out/a.png\ntree out/a.txt\npick cancel\nquit\n");
    ASSERT_TRUE(good.error.empty()) << good.error;
    // Fourteen lines but 13 steps, as the comment line makes none. The indexes below count from 0
    // without it, so `drag` is 2 and `pick` is 11.
    ASSERT_EQ(good.steps.size(), 13u);
    EXPECT_EQ(good.steps[11].text, "cancel");
    EXPECT_EQ(good.steps[2].numbers, (std::vector<double>{1, 2, 3, 4, 500}));
    EXPECT_EQ(good.steps[6].text, "Hallo wereld");
    // One fault per line: an unknown word, too few numbers, too many, an unknown direction, a
    // missing file name, a word for a number and a `pick` without its argument.
    for (const char* bad :
         {"wiat 100\n", "tap 10\n", "tap 10 20 30\n", "turn over\n", "shot\n", "wait x\n", "pick\n"}) {
        EXPECT_FALSE(qtport::parseScript(bad).error.empty()) << bad;
    }
}

}  // namespace
