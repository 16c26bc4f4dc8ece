/*
 * Keeps a text field's content, style and box, and estimates text sizes when no metrics are given.
 * Setters call aboutToChange() before they touch a value and contentChanged() after it. Those
 * whose value feeds the measurement run fit() in between, which measures through textSize() and
 * resizes the box if automatic sizing is on.
 */
#include "stage/text_field.h"

#include <algorithm>

namespace stage {

// Counts characters and multiplies by an average advance, so no font is needed. At size 10,
// regular, "hello" is 5 * 5.4 = 27 wide and 11.5 high.
TextSize ApproximateTextMetrics::measure(const std::string& text, const TextStyle& style,
                                         double wrapWidth) const {
    const double advance = style.size * (style.bold ? 0.58 : 0.54);
    const double lineHeight = style.size * 1.15;
    double widest = 0;
    int lines = 0;
    std::size_t start = 0;
    // With <= an empty text still counts as one line, and "a\n" as two, because the empty piece
    // after the last newline is visited too.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        double chars = 0;
        // Skips UTF-8 continuation bytes (10xxxxxx), so a multi-byte character counts once.
        for (std::size_t i = start; i < end; ++i)
            chars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        double w = chars * advance;
        int n = 1;
        if (wrapWidth > 0 && w > wrapWidth) {
            // A 250 wide line in a 100 wrap becomes 2 + 1 = 3 lines, reported as 100 wide.
            n = static_cast<int>(w / wrapWidth) + 1;
            w = wrapWidth;
        }
        widest = std::max(widest, w);
        lines += n;
        start = end + 1;
    }
    return {widest, lines * lineHeight};
}

TextField::Ptr TextField::make(std::string name, std::shared_ptr<const TextMetrics> metrics) {
    return std::make_shared<TextField>(std::move(name), std::move(metrics));
}

TextField::TextField(std::string name, std::shared_ptr<const TextMetrics> metrics)
    : Node(std::move(name)),
      metrics_(metrics ? std::move(metrics) : std::make_shared<ApproximateTextMetrics>()) {}

void TextField::setText(std::string t) {
    if (t == text_) return;
    aboutToChange();
    text_ = std::move(t);
    fit();
    contentChanged();
}

void TextField::setStyle(TextStyle s) {
    aboutToChange();
    style_ = std::move(s);
    fit();
    contentChanged();
}

void TextField::setSize(double size) {
    TextStyle s = style_;
    s.size = size;
    setStyle(std::move(s));
}

void TextField::setBold(bool bold) {
    TextStyle s = style_;
    s.bold = bold;
    setStyle(std::move(s));
}

void TextField::setColor(Color c) {
    aboutToChange();
    color_ = c;
    contentChanged();
}

void TextField::setAlign(TextAlign a) {
    aboutToChange();
    align_ = a;
    contentChanged();
}

void TextField::setAutoSize(AutoSize a) {
    aboutToChange();
    autoSize_ = a;
    fit();
    contentChanged();
}

void TextField::setWordWrap(bool w) {
    aboutToChange();
    wordWrap_ = w;
    fit();
    contentChanged();
}

void TextField::setMaxLines(int n) {
    aboutToChange();
    maxLines_ = std::max(0, n);
    contentChanged();
}

void TextField::setWidth(double w) {
    aboutToChange();
    width_ = std::max(0.0, w);
    fit();
    contentChanged();
}

void TextField::setHeight(double h) {
    aboutToChange();
    height_ = std::max(0.0, h);
    contentChanged();
}

TextSize TextField::textSize() const {
    // The text may use only what the two gutters leave of the box; 0 turns wrapping off.
    return metrics_->measure(text_, style_, wordWrap_ ? width_ - 2 * kGutter : 0);
}

// With automatic sizing the box follows the text: the height always, the width when not wrapping,
// keeping the left edge, centre or right edge in place as asked.
void TextField::fit() {
    if (autoSize_ == AutoSize::None) return;
    const TextSize t = textSize();
    height_ = t.height + 2 * kGutter;
    if (wordWrap_) return;
    const double newWidth = t.width + 2 * kGutter;
    // Negative when the box shrinks: from 100 to 50 wide, grow is -50, so Center moves x right by
    // 25 and Right by 50.
    const double grow = newWidth - width_;
    width_ = newWidth;
    if (autoSize_ == AutoSize::Center) setX(x() - grow / 2);
    if (autoSize_ == AutoSize::Right) setX(x() - grow);
}

}  // namespace stage
