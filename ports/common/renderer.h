#pragma once

#include <QImage>
#include <QPainter>
#include <memory>
#include <unordered_map>

#include "stage/node.h"

namespace ports {

// Draws a display tree with QPainter: perspective through QTransform, smoothing of pictures,
// and cached bitmaps for nodes that ask for them. Keeps its caches between frames.
class Renderer {
  public:
    // Draws the tree whose top is `top` (its coordinates are the painter's).
    void draw(QPainter& p, const stage::Node& top);
    // Draws a node in its own coordinates (its placement ignored), scaled.
    void drawOwnSpace(QPainter& p, const stage::Node& n, double sx, double sy);
    // A fresh image of the tree at the given pixel size, over `background`.
    [[nodiscard]] QImage render(const stage::Node& top, int widthPx, int heightPx,
                                QColor background = Qt::white);

  private:
    struct Cached {
        std::weak_ptr<const stage::Node> node;
        std::uint64_t revision = 0;
        double scale = 0;
        QImage image;
        QRectF bounds;
    };
    void drawNode(QPainter& p, const stage::Node& n, const QTransform& parent, double parentAlpha,
                  bool viaCache);
    void drawContent(QPainter& p, const stage::Node& n);
    void drawCached(QPainter& p, const stage::Node& n, const QTransform& m, double alpha);
    const QImage& pictureImage(const stage::Node& n);
    void prune();

    std::unordered_map<const stage::Node*, Cached> caches_;
    std::unordered_map<const void*, std::pair<std::weak_ptr<const void>, QImage>> pictures_;
    int framesSincePrune_ = 0;
};

[[nodiscard]] QTransform toQTransform(const stage::Matrix3& m);

}  // namespace ports
