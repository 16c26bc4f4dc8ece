#pragma once

#include <string>

namespace stage {

struct TextStyle {
    std::string font = "Liberation Sans";
    double size = 12;
    bool bold = false;
};

struct TextSize {
    double width = 0;
    double height = 0;
};

// Measures laid-out text; the port that draws the text provides the matching metrics.
class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // wrapWidth <= 0 lays the text out on its own lines only.
    [[nodiscard]] virtual TextSize measure(const std::string& text, const TextStyle& style,
                                           double wrapWidth) const = 0;
};

// Deterministic stand-in used where no fonts are available: Arial-like average advances.
class ApproximateTextMetrics final : public TextMetrics {
  public:
    [[nodiscard]] TextSize measure(const std::string& text, const TextStyle& style,
                                   double wrapWidth) const override;
};

}  // namespace stage
