/*
 * Turns a page's plain text into cleaned lines and maps between offsets, lines and words. The
 * constructor joins the lines that are not blank and records where each starts; the lookups work
 * from those ascending starts. With "ab" and "cd" the text is "ab\ncd" and the starts are 0 and 3.
 */
#include "ports/qt/page_lines.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace qtport {

PageLines::PageLines(const QString& plain) {
    QStringList kept;
    for (const QString& l : plain.split(QLatin1Char('\n'))) {
        // The engine writes no-break spaces and tabs where the page lays out; a reader hears words.
        const QString s = QString(l).replace(QChar(0x00A0), QLatin1Char(' ')).simplified();
        if (!s.isEmpty()) kept.push_back(s);
    }
    for (const QString& s : kept) {
        starts_.push_back(static_cast<int>(text_.size()));
        text_ += s;
        text_ += QLatin1Char('\n');
    }
    if (!text_.isEmpty()) text_.chop(1);
}

int PageLines::lineOf(int offset) const {
    if (starts_.empty()) return 0;
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return std::max(0, static_cast<int>(it - starts_.begin()) - 1);
}

std::pair<int, int> PageLines::line(int index) const {
    if (index < 0 || index >= lineCount()) return {length(), length()};
    const int start = starts_[static_cast<std::size_t>(index)];
    const int end = index + 1 < lineCount() ? starts_[static_cast<std::size_t>(index) + 1] : length();
    return {start, end};
}

QString PageLines::lineText(int index) const {
    const auto [start, end] = line(index);
    return text_.mid(start, end - start).chopped(end > start && text_[end - 1] == QLatin1Char('\n') ? 1 : 0);
}

std::pair<int, int> PageLines::wordAt(int offset) const {
    if (offset < 0 || offset >= length()) return {length(), length()};
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text_);
    words.setPosition(offset);
    const int start = words.isAtBoundary() ? offset : static_cast<int>(words.toPreviousBoundary());
    // Looking backwards may have moved the finder, so the search for the end starts from the
    // offset again.
    words.setPosition(offset);
    const int end = static_cast<int>(words.toNextBoundary());
    return {std::max(0, start), end < 0 ? length() : end};
}

}  // namespace qtport
