#pragma once

#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include "ports/qt/page_lines.h"

namespace qtport {

// A web page as a screen reader without a browse mode reads it: a read-only text of many lines
// with a caret, made from the page's text, that takes the keyboard when the page opens. Up and
// Down go line by line (the page scrolls to the line), Tab goes on to the page's own links,
// Shift+Tab back to the app. One reader is one page: a new page gets a new reader, so that a
// screen reader announces it.
class PageReader final : public QWidget {
  public:
    static constexpr const char* kName = "zdvPageReader";

    PageReader(QWebEngineView& view, const QString& title, const QString& plain);

    [[nodiscard]] const QString& title() const { return title_; }
    [[nodiscard]] const PageLines& lines() const { return lines_; }
    [[nodiscard]] int caret() const { return caret_; }
    // Moves the caret and tells a screen reader; the page shows the line.
    void setCaret(int offset);
    [[nodiscard]] QWebEngineView* view() const { return view_; }
    // Whether Tab has links to go to in the page (until known, it has).
    void setLinks(bool links) { links_ = links; }
    [[nodiscard]] bool hasLinks() const { return links_; }

    // The reader inside a web view, or null.
    [[nodiscard]] static PageReader* of(const QWidget* view);

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void showLine(int line);
    // The page was scrolled by other means (wheel, drag): the caret goes to the first line in sight.
    void followScroll();
    void caretTo(int offset);

    QPointer<QWebEngineView> view_;
    QString title_;
    PageLines lines_;
    int caret_ = 0;
    bool links_ = true;
    QTimer scrolled_;          // the scrolling has come to rest
    QElapsedTimer ownScroll_;  // since the page last scrolled to the caret
};

// The reader as a multi-line, read-only text with a caret; it stands beside its page in the window.
class AccessiblePageReader final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit AccessiblePageReader(PageReader* reader);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int index, int* start, int* end) const override;
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int start, int end) const override;
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                           int* end) const override;
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                          int* end) const override;
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                       int* end) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    [[nodiscard]] QString attributes(int offset, int* start, int* end) const override;

  private:
    [[nodiscard]] PageReader* reader() const;
    [[nodiscard]] std::pair<int, int> unitAt(int offset, QAccessible::TextBoundaryType type) const;
};

}  // namespace qtport
