/*
 * Presents an image to the node tree as content whose bounds are its pixel size. Both setters note
 * the old area before the change and raise the revision after it, so bounds are measured again.
 */
#include "stage/picture.h"

namespace stage {

Picture::Ptr Picture::make(Image image, std::string name) {
    return std::make_shared<Picture>(std::move(image), std::move(name));
}

Picture::Picture(Image image, std::string name) : Node(std::move(name)), image_(std::move(image)) {}

void Picture::setImage(Image image) {
    aboutToChange();
    image_ = std::move(image);
    contentChanged();
}

void Picture::setSmoothing(bool s) {
    aboutToChange();
    smoothing_ = s;
    contentChanged();
}

void replacePicture(Node& holder, Image image, std::string name) {
    holder.removeAllChildren();
    holder.addChild(Picture::make(std::move(image), std::move(name)));
}

Rect Picture::contentBounds() const {
    // An invalid image takes up no room, whatever its size fields say.
    if (!image_.valid()) return {};
    return {0, 0, static_cast<double>(image_.width), static_cast<double>(image_.height)};
}

}  // namespace stage
