// Contrast as WCAG 2.1 AA asks it, measured on the artwork drawn as the app draws it: every text
// against what it stands on, and the focus ring against what lies on both its sides.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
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

// The share of the pixels of `strip` that `c` stands out from by the ring's ratio.
double standingOut(const QImage& img, const QColor& c, const QRectF& strip) {
    int all = 0, out = 0;
    // The pixels wholly in the strip: one cut by its edge lies half beside it.
    const QRect px(
        QPoint(static_cast<int>(std::ceil(strip.left())), static_cast<int>(std::ceil(strip.top()))),
        QPoint(static_cast<int>(std::floor(strip.right())) - 1,
               static_cast<int>(std::floor(strip.bottom())) - 1));
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            if (!img.valid(x, y)) continue;
            ++all;
            if (qtport::contrastRatio(c, QColor(img.pixel(x, y))) >= kRing) ++out;
        }
    }
    return all ? static_cast<double>(out) / all : 1;
}

// The ring the port draws, piece by piece along its length: a piece stands out when it does from
// three pixels in four of what lies right beside it, outside the control and inside the inner band
// (the edges of icons aside). The corners are left out, and a piece where the background changes
// colour under it, or a small icon, cannot stand out from both: three pieces in four do.
void expectRingStandsOut(const QImage& img, const QRectF& focused, const std::string& where) {
    const qtport::RingGeometry g = qtport::ringGeometry(focused);
    const double e = qtport::RingGeometry::kInset + 2 * qtport::RingGeometry::kBand;
    const double c = qtport::kRingPiece + 4;
    const std::vector<QRectF> corners{{focused.left() - 2, focused.top() - 2, c, c},
                                      {focused.right() + 2 - c, focused.top() - 2, c, c},
                                      {focused.left() - 2, focused.bottom() + 2 - c, c, c},
                                      {focused.right() + 2 - c, focused.bottom() + 2 - c, c, c}};
    int judged = 0, standing = 0;
    std::string faint;
    for (const qtport::RingPiece& piece : qtport::ringPiecesFor(img, focused)) {
        if (std::any_of(corners.begin(), corners.end(),
                        [&](const QRectF& k) { return k.intersects(piece.clip); }))
            continue;
        const QRectF inner = focused.adjusted(e, e, -e, -e);
        QRectF beside = piece.clip.intersected(g.outside);
        if (piece.clip.bottom() <= inner.top()) beside.setBottom(focused.top());
        if (piece.clip.top() >= inner.bottom()) beside.setTop(focused.bottom());
        if (piece.clip.right() <= inner.left()) beside.setRight(focused.left());
        if (piece.clip.left() >= inner.right()) beside.setLeft(focused.right());
        const QRectF within = piece.clip.adjusted(-2, -2, 2, 2).intersected(inner);
        const bool out = standingOut(img, piece.colours.outer, beside) >= 0.75;
        const bool in = within.isEmpty() || standingOut(img, piece.colours.inner, within) >= 0.75;
        ++judged;
        if (out && in) {
            ++standing;
        } else if (faint.size() < 200) {
            faint += " " + std::to_string(static_cast<int>(piece.clip.x())) + "," +
                     std::to_string(static_cast<int>(piece.clip.y())) + (out ? " inside" : " beside");
        }
    }
    if (judged == 0) return;
    EXPECT_GE(static_cast<double>(standing) / judged, 0.75)
        << where << ": " << standing << " of " << judged << " pieces stand out; faint at" << faint;
}

TEST_F(Artwork, TheFocusRingStandsOutOnBothItsSides) {
    int measured = 0;
    for (const std::string& symbol : library_.symbolNames()) {
        Drawn d(library_, symbol);
        std::vector<stage::Node*> nodes{&d.top()};
        walk(d.top(), nodes);
        for (stage::Node* n : nodes) {
            // A slide's face is a photo of the week: the port judges it when it shows.
            if (!stage::actionable(n->access().role) || n->access().role == stage::Role::Slide) continue;
            const stage::Rect r = d.place(*n);
            expectRingStandsOut(d.with(*n), QRectF(r.x, r.y, r.width, r.height),
                                symbol + "." + pathOf(*n, d.top()));
            ++measured;
        }
    }
    EXPECT_GT(measured, 20) << "the artwork's controls were not found";
}

// The offers are pictures; the demo's have a dark footer under a light picture, where a ring of one
// colour all round vanished.
TEST(FocusRing, StandsOutAroundEveryOfferPictureFooterIncluded) {
    int measured = 0;
    for (int i = 1; i <= 6; ++i) {
        const QString path = QStringLiteral(ZDV_CONTENT_DIR "/img/aanb-%1.jpg").arg(i);
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull()) << path.toStdString();
        // As the offers list shows it: 320 x 180 on the list's background, with room around it.
        QImage img(320 + 2 * kMargin, 186 + 2 * kMargin, QImage::Format_RGB32);
        img.fill(QColor("#F4F4F2"));
        QPainter p(&img);
        p.drawImage(QRectF(kMargin, kMargin, 320, 180), picture);
        p.end();
        expectRingStandsOut(img, QRectF(kMargin, kMargin, 320, 180), path.toStdString());
        ++measured;
    }
    EXPECT_EQ(measured, 6);
}

TEST(ContrastRatio, MatchesWcagsFigures) {
    EXPECT_NEAR(qtport::contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(qtport::contrastRatio(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(qtport::contrastRatio(QColor("#0E4D7A"), QColor("#0E4D7A")), 1, 1e-9);
}

}  // namespace
