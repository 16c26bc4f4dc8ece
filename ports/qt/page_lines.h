#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace qtport {

// A page's text as a reader goes through it: one line a paragraph, in the order the page shows
// them, blank lines dropped. Offsets are UTF-16 positions in text(); each line but the last ends
// in a newline, which belongs to it.
class PageLines {
  public:
    PageLines() = default;
    // From the engine's plain text of a page.
    explicit PageLines(const QString& plain);

    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] int length() const { return static_cast<int>(text_.size()); }
    [[nodiscard]] int lineCount() const { return static_cast<int>(starts_.size()); }
    // The line that holds offset (the end of the text is on the last line).
    [[nodiscard]] int lineOf(int offset) const;
    // [start, end) of a line, its newline included.
    [[nodiscard]] std::pair<int, int> line(int index) const;
    // [start, end) of the word that holds offset, or of the spaces before the next word.
    [[nodiscard]] std::pair<int, int> wordAt(int offset) const;
    // The text of a line without its newline.
    [[nodiscard]] QString lineText(int index) const;

  private:
    QString text_;
    std::vector<int> starts_;
};

}  // namespace qtport
