#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <string>
#include <vector>

#include "stage/text_field.h"
#include "stage/text_metrics.h"

namespace ports {

[[nodiscard]] QFont fontFor(const stage::TextStyle& style);

// Lines of laid-out text; the renderer draws exactly what the metrics measured.
struct TextLines {
    std::vector<QString> lines;
    std::vector<double> widths;
    double lineHeight = 0;
    double ascent = 0;
};

// wrapWidth <= 0: no wrapping. maxLines > 0 cuts the text and ends the last line with an ellipsis.
[[nodiscard]] TextLines layoutText(const std::string& text, const stage::TextStyle& style, double wrapWidth,
                                   int maxLines = 0);

class QtTextMetrics final : public stage::TextMetrics {
  public:
    [[nodiscard]] stage::TextSize measure(const std::string& text, const stage::TextStyle& style,
                                          double wrapWidth) const override;
};

}  // namespace ports
