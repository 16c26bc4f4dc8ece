#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "ports/qt/qt_device.h"
#include "ports/qt/script.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::waitFor;

class ViewsTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device;

    void SetUp() override {
        device = qttest::makeDevice(dir);
        device->show();
    }

    QColor pixel(int x, int y) { return device->window().grab().toImage().pixelColor(x, y); }

    // Plays script lines on the window and waits for the end.
    void play(const std::string& source) {
        auto script = qtport::parseScript(source);
        ASSERT_TRUE(script.error.empty()) << script.error;
        bool done = false;
        qtport::ScriptRunner runner(*device, std::move(script), {}, [&](int) { done = true; });
        runner.start();
        ASSERT_TRUE(waitFor([&] { return done; }, 10000));
    }
};

struct InputCase {
    bool multiline;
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
    EXPECT_EQ(closed, 0);
    play("tap 160 400\n");  // on the canvas, away from the field
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(input->text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, TextInputTyping,
                         ::testing::Values(InputCase{false, 0, "Jan de Vries", "Jan de Vries"},
                                           InputCase{false, 5, "Jan de Vries", "Jan d"},
                                           InputCase{true, 0, "Brand bij de molen", "Brand bij de molen"},
                                           InputCase{true, 8, "Brand bij de molen", "Brand bi"},
                                           InputCase{false, 4, "Zoë Ünal", "Zoë "}),
                         [](const auto& info) {
                             return std::string(info.param.multiline ? "lines" : "line") + "_max" +
                                    std::to_string(info.param.maxChars) + "_" + std::to_string(info.index);
                         });

TEST_F(ViewsTest, DetachedFieldTakesNoTypingAndReportsNoClose) {
    auto input = device->createTextInput(false);
    int closed = 0;
    input->setKeyboardClosed([&] { ++closed; });
    input->attach();
    input->focus();
    input->detach();
    EXPECT_EQ(closed, 0);
    auto script = qtport::parseScript("type abc\n");
    int status = -1;
    qtport::ScriptRunner runner(*device, std::move(script), {}, [&](int s) { status = s; });
    runner.start();
    ASSERT_TRUE(waitFor([&] { return status >= 0; }, 5000));
    EXPECT_EQ(status, 1);  // no field had the focus
    EXPECT_EQ(input->text(), "");
}

TEST(Script, ReadsEveryStepAndRejectsBadLines) {
    const auto good = qtport::parseScript(
        "# demo\nwait 100\ntap 10 20\ndrag 1 2 3 4 500\nback\nmenu\nturn left\ntype Hallo wereld\n"
        "activate\ndeactivate\nshot out/a.png\ntree out/a.txt\nquit\n");
    ASSERT_TRUE(good.error.empty()) << good.error;
    ASSERT_EQ(good.steps.size(), 12u);
    EXPECT_EQ(good.steps[2].numbers, (std::vector<double>{1, 2, 3, 4, 500}));
    EXPECT_EQ(good.steps[6].text, "Hallo wereld");
    for (const char* bad :
         {"wiat 100\n", "tap 10\n", "tap 10 20 30\n", "turn over\n", "shot\n", "wait x\n"}) {
        EXPECT_FALSE(qtport::parseScript(bad).error.empty()) << bad;
    }
}

}  // namespace
