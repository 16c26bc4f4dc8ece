/*
 * Breaks text into lines and measures them with Qt's font metrics. layoutText gets its font from
 * fontFor, splits at newlines, wraps each paragraph if asked and cuts the result to maxLines;
 * measure runs the same layout without a line limit and reduces it to one width and height.
 */
#include "ports/common/qt_text.h"

#include <QFontMetricsF>
#include <algorithm>

namespace ports {

QFont fontFor(const stage::TextStyle& style) {
    QFont f(QString::fromStdString(style.font));
    // Rounds to the nearest whole pixel, so 12.5 becomes 13; Qt does not accept a pixel size below
    // 1.
    f.setPixelSize(std::max(1, static_cast<int>(style.size + 0.5)));
    f.setBold(style.bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

TextLines layoutText(const std::string& text, const stage::TextStyle& style, double wrapWidth, int maxLines) {
    const QFont font = fontFor(style);
    const QFontMetricsF fm(font);
    TextLines out;
    out.lineHeight = fm.height();
    out.ascent = fm.ascent();
    const QStringList paragraphs = QString::fromStdString(text).split(QChar('\n'));
    for (const QString& para : paragraphs) {
        if (wrapWidth <= 0) {
            out.lines.push_back(para);
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrapWidth);
            out.lines.push_back(para.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (para.isEmpty() && out.lines.empty()) out.lines.push_back({});
    }
    if (maxLines > 0 && static_cast<int>(out.lines.size()) > maxLines) {
        out.lines.resize(static_cast<std::size_t>(maxLines));
        QString& last = out.lines.back();
        // Unwrapped text has only the last line's present width as room, so characters must make
        // way for the ellipsis.
        const double room = wrapWidth > 0 ? wrapWidth : fm.horizontalAdvance(last);
        const QString ellipsis(QChar(0x2026));
        while (!last.isEmpty() && fm.horizontalAdvance(last + ellipsis) > room) last.chop(1);
        last = last.trimmed() + ellipsis;
    }
    // Measured after the cut, so widths[i] belongs to the final lines[i].
    for (const auto& l : out.lines) out.widths.push_back(fm.horizontalAdvance(l));
    return out;
}

stage::TextSize QtTextMetrics::measure(const std::string& text, const stage::TextStyle& style,
                                       double wrapWidth) const {
    const TextLines t = layoutText(text, style, wrapWidth);
    double w = 0;
    for (double lw : t.widths) w = std::max(w, lw);
    // Three lines of 20 give a height of 60; empty text still splits into one empty paragraph and
    // is one line high.
    return {w, static_cast<double>(t.lines.size()) * t.lineHeight};
}

}  // namespace ports
