#pragma once

#include <memory>

#include "stage/image.h"
#include "stage/node.h"

namespace stage {

// A decoded picture drawn at its own pixel size in local units.
class Picture : public Node {
  public:
    using Ptr = std::shared_ptr<Picture>;
    static Ptr make(Image image, std::string name = {});
    explicit Picture(Image image, std::string name = {});

    [[nodiscard]] const Image& image() const { return image_; }
    void setImage(Image image);
    [[nodiscard]] bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s);
    [[nodiscard]] bool interactive() const override { return false; }
    [[nodiscard]] Rect contentBounds() const override;

  private:
    Image image_;
    bool smoothing_ = true;
};

// Makes a picture of `image` the holder's only child (drawn smoothed, as every picture is).
void replacePicture(Node& holder, Image image, std::string name);

}  // namespace stage
