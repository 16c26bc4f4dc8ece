#pragma once

#include <memory>
#include <string>

#include "stage/image.h"
#include "stage/node.h"
#include "stage/text_metrics.h"

namespace stage {

enum class TextAlign { Left, Center, Right };
enum class AutoSize { None, Left, Center, Right };

// A canvas text field. Its text is always plain text: nothing in it is read as markup.
class TextField : public Node {
  public:
    using Ptr = std::shared_ptr<TextField>;
    static Ptr make(std::string name, std::shared_ptr<const TextMetrics> metrics);
    TextField(std::string name, std::shared_ptr<const TextMetrics> metrics);

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string t);
    [[nodiscard]] const TextStyle& style() const { return style_; }
    void setStyle(TextStyle s);
    void setSize(double size);
    void setBold(bool bold);
    [[nodiscard]] Color color() const { return color_; }
    void setColor(Color c);
    [[nodiscard]] TextAlign align() const { return align_; }
    void setAlign(TextAlign a);
    [[nodiscard]] AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize a);
    [[nodiscard]] bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);
    // Lines beyond this are cut and the last shown line ends in an ellipsis; 0 = no limit.
    [[nodiscard]] int maxLines() const { return maxLines_; }
    void setMaxLines(int n);

    // The field box (untransformed); width/height setters resize the box, not the scale.
    [[nodiscard]] double fieldWidth() const { return width_; }
    [[nodiscard]] double fieldHeight() const { return height_; }
    [[nodiscard]] double width() const override { return width_ * scaleX(); }
    [[nodiscard]] double height() const override { return height_ * scaleY(); }
    void setWidth(double w) override;
    void setHeight(double h) override;
    [[nodiscard]] TextSize textSize() const;  // size of the laid-out text
    [[nodiscard]] Rect contentBounds() const override { return {0, 0, width_, height_}; }
    [[nodiscard]] const TextMetrics& metrics() const { return *metrics_; }

    static constexpr double kGutter = 2;  // space between the box and the text on each side

  private:
    void fit();
    std::shared_ptr<const TextMetrics> metrics_;
    std::string text_;
    TextStyle style_;
    Color color_ = 0xFF000000;
    TextAlign align_ = TextAlign::Left;
    AutoSize autoSize_ = AutoSize::None;
    bool wordWrap_ = false;
    int maxLines_ = 0;
    double width_ = 100;
    double height_ = 20;
};

}  // namespace stage
