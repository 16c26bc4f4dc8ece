// Contrast as WCAG 2.1 AA asks it, measured on the artwork drawn as the app draws it: every text
// against what it stands on, and the focus ring against what lies on both its sides.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ports/common/app_assets.h"
#include "ports/common/qt_codec.h"
#include "ports/common/qt_text.h"
#include "ports/common/renderer.h"
#include "ports/qt/focus_ring.h"
#include "stage/access.h"
#include "stage/library.h"
#include "stage/stage.h"
#include "stage/text_field.h"

namespace {

constexpr double kText = 4.5, kLargeText = 3, kRing = 3;
constexpr int kMargin = 8;

QColor opaque(stage::Color argb) {
    return QColor::fromRgb(static_cast<QRgb>(argb | 0xFF000000u));
}

// What a colour with its own and its ancestors' opacity shows over `under`.
QColor over(stage::Color argb, double alpha, const QColor& under) {
    const double a = alpha * static_cast<double>(argb >> 24) / 255.0;
    const QColor c = opaque(argb);
    auto mix = [a](int top, int below) { return static_cast<int>(std::lround(a * top + (1 - a) * below)); };
    return QColor(mix(c.red(), under.red()), mix(c.green(), under.green()), mix(c.blue(), under.blue()));
}

// WCAG's large text: 18 pt, or 14 pt bold; a canvas unit is a CSS pixel.
bool large(const stage::TextField& t) {
    return t.style().size >= 24 || (t.style().bold && t.style().size >= 18.66);
}

std::string pathOf(const stage::Node& n, const stage::Node& top) {
    std::string out = n.name();
    for (const stage::Node* p = n.parent(); p && p != &top; p = p->parent()) out = p->name() + "." + out;
    return out;
}

void walk(stage::Node& n, std::vector<stage::Node*>& out) {
    for (const auto& c : n.children()) {
        // A text hidden in the artwork itself is data the code reads, never shown.
        if (!c->visible() && dynamic_cast<const stage::TextField*>(c.get())) continue;
        out.push_back(c.get());
        walk(*c, out);
    }
}

// One symbol on a canvas of its own, with a margin around it.
class Drawn {
  public:
    Drawn(const stage::Library& library, const std::string& symbol) : holder_(stage::Node::make("canvas")) {
        top_ = library.make(symbol);
        holder_->addChild(top_);
        const stage::Rect b = top_->localBounds();
        top_->setPos(kMargin - b.x, kMargin - b.y);
        width_ = std::clamp(static_cast<int>(std::ceil(b.width)) + 2 * kMargin, 1, 1600);
        height_ = std::clamp(static_cast<int>(std::ceil(b.height)) + 2 * kMargin, 1, 1600);
    }
    [[nodiscard]] stage::Node& top() const { return *top_; }
    // Drawn with n and everything holding it shown (a step the code shows later, say).
    [[nodiscard]] QImage with(stage::Node& n) {
        std::vector<std::pair<stage::Node*, bool>> was;
        for (stage::Node* p = &n; p && p != holder_.get(); p = p->parent()) {
            was.emplace_back(p, p->visible());
            p->setVisible(true);
        }
        QImage img = renderer_.render(*holder_, width_, height_, Qt::white);
        for (auto& [p, v] : was) p->setVisible(v);
        return img;
    }
    [[nodiscard]] stage::Rect place(const stage::Node& n) const {
        return n.matrixToRoot().mapBounds(n.localBounds());
    }
    [[nodiscard]] static double alphaOf(const stage::Node& n) {
        double a = 1;
        for (const stage::Node* p = &n; p; p = p->parent()) a *= p->alpha();
        return a;
    }

  private:
    stage::Node::Ptr holder_;
    stage::Node::Ptr top_;
    int width_ = 0, height_ = 0;
    ports::Renderer renderer_;
};

class Artwork : public ::testing::Test {
  protected:
    ports::QtImageCodec codec_;
    stage::Stage stage_{320, 480, std::make_shared<ports::QtTextMetrics>()};
    stage::Library library_{stage_, ports::assetImages(codec_)};
    void SetUp() override { ASSERT_TRUE(library_.loadDirectory(ports::assetDir() + "/artwork")); }
};

TEST_F(Artwork, EveryTextStandsOutFromWhatItStandsOn) {
    int measured = 0;
    for (const std::string& symbol : library_.symbolNames()) {
        Drawn d(library_, symbol);
        std::vector<stage::Node*> nodes;
        walk(d.top(), nodes);
        for (stage::Node* n : nodes) {
            auto* t = dynamic_cast<stage::TextField*>(n);
            if (!t) continue;
            const std::string was = t->text();
            if (was.empty()) t->setText("Voorbeeld 12° Wg");  // a text the code fills in
            const QImage shown = d.with(*t);
            t->setVisible(false);
            const QImage bare = d.with(*t->parent());
            t->setVisible(true);
            t->setText(was);
            // The background is what the glyphs cover.
            std::map<QRgb, int> under;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if (shown.pixel(x, y) != bare.pixel(x, y)) ++under[bare.pixel(x, y)];
                }
            }
            if (under.empty()) continue;  // covered by what is drawn over it
            const QColor bg(std::max_element(under.begin(), under.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
            const QColor ink = over(t->color(), Drawn::alphaOf(*t), bg);
            const double ratio = qtport::contrastRatio(ink, bg);
            EXPECT_GE(ratio, large(*t) ? kLargeText : kText)
                << symbol << "." << pathOf(*t, d.top()) << ": " << ink.name().toStdString() << " on "
                << bg.name().toStdString();
            ++measured;
        }
    }
    EXPECT_GT(measured, 50) << "the artwork's texts were not found";
}

// The ring the port draws, with its colours chosen for what lies under it.
TEST_F(Artwork, TheFocusRingStandsOutOnBothItsSides) {
    int measured = 0;
    for (const std::string& symbol : library_.symbolNames()) {
        Drawn d(library_, symbol);
        std::vector<stage::Node*> nodes{&d.top()};
        walk(d.top(), nodes);
        for (stage::Node* n : nodes) {
            // A slide's face is a photo of the week: the port judges it when it shows.
            if (!stage::actionable(n->access().role) || n->access().role == stage::Role::Slide) continue;
            const QImage img = d.with(*n);
            const stage::Rect r = d.place(*n);
            const QRectF focused(r.x, r.y, r.width, r.height);
            const qtport::RingColours ring = qtport::ringColoursFor(img, focused);
            const qtport::RingGeometry g = qtport::ringGeometry(focused);
            const QColor outside = qtport::dominantAlong(img, g.outside, 2 + qtport::RingGeometry::kInset);
            const QColor inside = qtport::dominantAlong(img, g.insideEdge, 2);
            const std::string where = symbol + "." + pathOf(*n, d.top());
            EXPECT_GE(qtport::contrastRatio(ring.outer, outside), kRing)
                << where << ": " << ring.outer.name().toStdString() << " beside "
                << outside.name().toStdString();
            EXPECT_GE(qtport::contrastRatio(ring.inner, inside), kRing)
                << where << ": " << ring.inner.name().toStdString() << " around "
                << inside.name().toStdString();
            ++measured;
        }
    }
    EXPECT_GT(measured, 20) << "the artwork's controls were not found";
}

TEST(ContrastRatio, MatchesWcagsFigures) {
    EXPECT_NEAR(qtport::contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(qtport::contrastRatio(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(qtport::contrastRatio(QColor("#0E4D7A"), QColor("#0E4D7A")), 1, 1e-9);
}

}  // namespace
