// A web page as a screen reader without a browse mode reads it: its text by lines with a caret.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "ports/qt/page_lines.h"
#include "ports/qt/page_reader.h"
#include "ports/qt/qt_web_view.h"
#include "ports/qt/tests/support.h"
#include "stage/shape.h"

namespace {

using qttest::waitFor;

struct LinesCase {
    const char* plain;
    std::vector<QString> lines;
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, OneLineAParagraphWithoutBlanks) {
    const qtport::PageLines l(QString::fromUtf8(GetParam().plain));
    std::vector<QString> got;
    for (int i = 0; i < l.lineCount(); ++i) got.push_back(l.lineText(i));
    EXPECT_EQ(got, GetParam().lines);
    // Every offset lies on the line whose range holds it; the end of the text is on the last line.
    for (int i = 0; i < l.lineCount(); ++i) {
        const auto [start, end] = l.line(i);
        EXPECT_EQ(l.lineOf(start), i);
        EXPECT_EQ(l.lineOf(end - 1), i);
    }
    if (l.lineCount() > 0) {
        EXPECT_EQ(l.lineOf(l.length()), l.lineCount() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PageText, Lines,
    ::testing::Values(LinesCase{"", {}}, LinesCase{"\n\n \n", {}},
                      LinesCase{"Titel\n\n03-01-2027\n\nEen.\nTwee.",
                                {"Titel", "03-01-2027", "Een.", "Twee."}},
                      // The engine's layout spaces: no-break spaces and tabs are heard as one space.
                      LinesCase{"  a\xc2\xa0\xc2\xa0 b\t c  \n\t\n", {"a b c"}}));

TEST(Lines, AWordIsFoundFromAnyOffsetInIt) {
    const qtport::PageLines l(QStringLiteral("De vuurtoren\nstaat"));
    EXPECT_EQ(l.wordAt(5), (std::pair{3, 12}));
    EXPECT_EQ(l.wordAt(3), (std::pair{3, 12}));
    EXPECT_EQ(l.wordAt(13), (std::pair{13, 18}));
    EXPECT_EQ(l.wordAt(l.length()), (std::pair{l.length(), l.length()}));
}

QString longPage(const QString& title, int paragraphs, bool link = false) {
    QString body;
    for (int i = 1; i <= paragraphs; ++i) {
        body += QStringLiteral("<p style='margin:0 0 120px'>Alinea %1 van de pagina.</p>").arg(i);
    }
    if (link) body += QStringLiteral("<a href='#verder' id='verder'>Verder lezen</a>");
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>%2</body></html>")
        .arg(title, body);
}

class Reader : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<qtport::QtDevice> device = qttest::makeDevice(dir);
    std::shared_ptr<stage::Node> button = stage::Node::make("knop");

    void SetUp() override {
        device->show();
        // One control of the app's below the page, for the focus to go on to.
        button->setAccess({stage::Role::Button, "Terug", nullptr});
        button->setPos(20, 420);
        auto face = stage::Shape::make();
        face->add({stage::RectCmd{{0, 0, 80, 40}, 0}, {0xFF0E4D7A, std::nullopt, 1}});
        button->addChild(face);
        device->stage().top().addChild(button);
    }
    std::unique_ptr<platform::WebView> shown(const QString& html) {
        auto view = device->createWebView();
        view->setRect({0, 0, 320, 400});
        view->attach();
        view->loadHtml(html.toStdString());
        return view;
    }
    static QWebEngineView* engine(platform::WebView& v) {
        return qobject_cast<QWebEngineView*>(static_cast<qtport::QtWebView&>(v).widget());
    }
    static qtport::PageReader* readerWith(platform::WebView& v, const QString& title) {
        qtport::PageReader* r = qtport::PageReader::of(engine(v));
        return r && r->title() == title ? r : nullptr;
    }
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_TRUE(qttest::pressKey(key, mods)) << "nothing has the keyboard";
    }
};

// As a screen reader asks it through the bridge: the page's title as the name, its text by lines.
TEST_F(Reader, ReadsThePageLineByLineAndThePageFollowsTheCaret) {
    auto view = shown(longPage("Lange pagina", 12));
    ASSERT_TRUE(waitFor([&] { return readerWith(*view, "Lange pagina"); }, 20000));
    qtport::PageReader* reader = readerWith(*view, "Lange pagina");
    reader->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), reader);

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(reader);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Lange pagina");
    EXPECT_TRUE(a->state().readOnly && a->state().multiLine && a->state().focused);
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), "Lange pagina\n");

    std::vector<QString> heard;
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Down);
        heard.push_back(
            text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed());
    }
    EXPECT_EQ(heard.front(), "Alinea 1 van de pagina.");
    EXPECT_EQ(heard.back(), "Alinea 12 van de pagina.");
    press(Qt::Key_Down);  // past the last line the caret stays
    EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
              "Alinea 12 van de pagina.");
    // The last paragraph lies far below the first screen: the page has scrolled to it.
    QWebEnginePage* page = engine(*view)->page();
    EXPECT_TRUE(waitFor([&] { return page->scrollPosition().y() > 800; }, 5000))
        << page->scrollPosition().y();
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text->cursorPosition(), 0);
    EXPECT_TRUE(waitFor([&] { return page->scrollPosition().y() < 100; }, 5000))
        << page->scrollPosition().y();
}

TEST_F(Reader, TabGoesToThePagesFirstLinkOrPastAPageWithoutLinksToTheApp) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "with a link" : "without links");
        auto view = shown(longPage("Links", 2, link));
        ASSERT_TRUE(waitFor([&] { return readerWith(*view, "Links"); }, 20000));
        qtport::PageReader* reader = readerWith(*view, "Links");
        reader->setFocus(Qt::OtherFocusReason);
        // The page is asked whether it has links once it is read.
        if (!link) {
            ASSERT_TRUE(waitFor([&] { return !reader->hasLinks(); }, 5000));
        }
        press(Qt::Key_Tab);
        if (link) {
            EXPECT_TRUE(waitFor(
                [&] {
                    return engine(*view)->isAncestorOf(QApplication::focusWidget()) &&
                           QApplication::focusWidget() != reader;
                },
                3000));
        } else {
            EXPECT_TRUE(waitFor([&] { return device->accessibility().focusedNode() == button.get(); }, 3000));
        }
    }
}

// Scrolled by the wheel or a finger, the page takes the caret along: Down reads on from what shows.
TEST_F(Reader, TheCaretFollowsThePageScrolledByOtherMeans) {
    auto view = shown(longPage("Lange pagina", 12));
    ASSERT_TRUE(waitFor([&] { return readerWith(*view, "Lange pagina"); }, 20000));
    qtport::PageReader* reader = readerWith(*view, "Lange pagina");
    engine(*view)->page()->runJavaScript(
        QStringLiteral("document.querySelectorAll('p')[7].scrollIntoView({block: 'start'})"),
        QWebEngineScript::ApplicationWorld);
    auto lineAtCaret = [&] { return reader->lines().lineText(reader->lines().lineOf(reader->caret())); };
    EXPECT_TRUE(waitFor([&] { return lineAtCaret() == "Alinea 8 van de pagina."; }, 5000))
        << lineAtCaret().toStdString();
}

// Another page in the same view (the next article, a followed link): a new reader, which keeps
// the keyboard, so that a screen reader announces the new page.
TEST_F(Reader, ANewPageGetsANewReaderThatKeepsTheKeyboard) {
    auto view = shown(longPage("Eerste", 2));
    ASSERT_TRUE(waitFor([&] { return readerWith(*view, "Eerste"); }, 20000));
    readerWith(*view, "Eerste")->setFocus(Qt::OtherFocusReason);
    view->loadHtml(longPage("Tweede", 3).toStdString());
    ASSERT_TRUE(waitFor([&] { return readerWith(*view, "Tweede"); }, 20000));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == readerWith(*view, "Tweede"); }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(readerWith(*view, "Tweede")->lines().lineText(3), "Alinea 3 van de pagina.");
}

}  // namespace
