#pragma once

#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "ports/common/qt_text.h"
#include "stage/node.h"
#include "stage/text_field.h"

namespace ports {

// Draws a display tree with QPainter: perspective through QTransform, smoothing of pictures,
// and cached bitmaps for nodes that ask for them. Keeps its caches between frames.
class Renderer {
  public:
    // Draws the tree whose top is `top` (its coordinates are the painter's). With `area` (in the
    // painter's device pixels), what lies wholly outside it is passed over: the caller has clipped
    // the painter to it.
    void draw(QPainter& p, const stage::Node& top, std::optional<QRect> area = std::nullopt);
    // Draws a node in its own coordinates (its placement ignored), scaled.
    void drawOwnSpace(QPainter& p, const stage::Node& n, double sx, double sy);
    // A fresh image of the tree at the given pixel size, over `background`.
    [[nodiscard]] QImage render(const stage::Node& top, int widthPx, int heightPx,
                                QColor background = Qt::white);

  private:
    struct Laid {
        std::weak_ptr<const stage::Node> node;
        std::string text;
        stage::TextStyle style;
        double wrap = 0;
        int maxLines = 0;
        TextLines lines;
        QFont font;
    };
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
    void drawText(QPainter& p, const stage::TextField& t);
    // Lines of a text field, laid out again only when its text or layout changed.
    const Laid& laidOut(const stage::TextField& t);
    [[nodiscard]] bool outside(const QTransform& m, const stage::Rect& local) const;
    void drawCached(QPainter& p, const stage::Node& n, const QTransform& m, double alpha);
    const QImage& pictureImage(const stage::Node& n);
    void prune();

    std::unordered_map<const stage::Node*, Cached> caches_;
    std::unordered_map<const void*, std::pair<std::weak_ptr<const void>, QImage>> pictures_;
    std::unordered_map<const stage::Node*, Laid> texts_;
    std::optional<QRect> area_;
    int intoCache_ = 0;  // > 0 while a cached bitmap is drawn: its painter is not the device's
    int framesSincePrune_ = 0;
};

[[nodiscard]] QTransform toQTransform(const stage::Matrix3& m);

}  // namespace ports
