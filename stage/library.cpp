/*
 * Reads artwork documents into a table of symbols and builds node trees from them on demand. The
 * load functions fill symbols_ with handles that point into the parsed documents, which docs_ must
 * therefore keep alive as long as the table. make looks a symbol up, after which fillChildren and
 * build call each other down the elements, and a use element continues in the symbol it names. The
 * stage is held by reference, by the library and by each spinner, so it has to outlive them.
 */
#include "stage/library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "stage/picture.h"
#include "stage/shape.h"
#include "stage/text_field.h"

namespace stage {

namespace {

// Groups and spinners count towards the depth as well as uses. The children of a symbol are at
// depth 1, so an element at depth 33 is dropped with all it holds.
constexpr int kMaxDepth = 32;  // guards against symbols that use themselves

std::optional<Color> parseColor(const char* s) {
    std::string_view v(s);
    if (v.empty() || v == "none" || v[0] != '#') return std::nullopt;
    v.remove_prefix(1);
    std::uint32_t c = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), c, 16);
    if (ec != std::errc{}) return std::nullopt;
    if (v.size() == 6) return 0xFF000000U | c;
    // Moves alpha from the last byte to the first: #11223380 becomes 0x80112233.
    if (v.size() == 8) return (c << 24) | (c >> 8);  // written as #RRGGBBAA
    return std::nullopt;
}

std::vector<Point> parsePoints(const char* s) {
    std::vector<Point> pts;
    std::istringstream in(s);
    std::string pair;
    while (in >> pair) {
        const auto comma = pair.find(',');
        // A piece without a comma is skipped, so "10,20 30 40,50" gives two points.
        if (comma == std::string::npos) continue;
        pts.push_back({std::atof(pair.substr(0, comma).c_str()), std::atof(pair.substr(comma + 1).c_str())});
    }
    return pts;
}

Paint parsePaint(const pugi::xml_node& e) {
    Paint p;
    // A missing attribute reads as an empty string, which parseColor turns into no colour: a shape
    // without fill or stroke simply lacks that part.
    p.fill = parseColor(e.attribute("fill").as_string());
    p.stroke = parseColor(e.attribute("stroke").as_string());
    p.strokeWidth = e.attribute("strokeWidth").as_double(1);
    return p;
}

Rect parseRect(const pugi::xml_node& e) {
    return {e.attribute("x").as_double(), e.attribute("y").as_double(), e.attribute("w").as_double(),
            e.attribute("h").as_double()};
}

// role="button" label="Menu": what the node is to a screen reader; a symbol's own apply to every instance.
// checked="vinkje": a check box is ticked while that child shows.
void applyAccess(Node& n, const pugi::xml_node& e) {
    // Starts from what the node already has, so only the attributes present replace anything. A
    // role word that is not known sets Role::None, which also clears a role set earlier.
    Access a = n.access();
    if (auto r = e.attribute("role")) a.role = roleNamed(r.as_string());
    if (auto l = e.attribute("label")) a.label = l.as_string();
    if (auto c = e.attribute("checked")) a.checkedBy = c.as_string();
    n.setAccess(std::move(a));
}

void applyCommon(Node& n, const pugi::xml_node& e) {
    n.setName(e.attribute("name").as_string());
    n.setPos(e.attribute("x").as_double(), e.attribute("y").as_double());
    // The general scale goes first so that scaleX or scaleY given beside it has the last word on
    // its axis.
    if (auto a = e.attribute("scale")) n.setScale(a.as_double());
    if (auto a = e.attribute("scaleX")) n.setScaleX(a.as_double());
    if (auto a = e.attribute("scaleY")) n.setScaleY(a.as_double());
    n.setRotation(e.attribute("rotation").as_double());
    n.setAlpha(e.attribute("alpha").as_double(1));
    n.setVisible(e.attribute("visible").as_bool(true));
    n.setMouseEnabled(e.attribute("mouseEnabled").as_bool(true));
    n.setMouseChildren(e.attribute("mouseChildren").as_bool(true));
    n.setCacheAsBitmap(e.attribute("cache").as_bool(false));
    applyAccess(n, e);
    if (auto c = e.attribute("clip")) {
        // Numbers left out of the attribute stay 0.
        double v[4] = {0, 0, 0, 0};
        std::sscanf(c.as_string(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
        n.setClip(Rect{v[0], v[1], v[2], v[3]});
    }
}

Shape::Ptr buildShape(const pugi::xml_node& e) {
    auto s = Shape::make();
    for (const auto& c : e.children()) {
        const std::string_view tag = c.name();
        DrawCmd cmd;
        cmd.paint = parsePaint(c);
        if (tag == "rect") {
            cmd.geometry = RectCmd{parseRect(c), c.attribute("radius").as_double()};
        } else if (tag == "ellipse") {
            cmd.geometry = EllipseCmd{parseRect(c)};
        } else if (tag == "arc") {
            cmd.geometry =
                ArcCmd{parseRect(c), c.attribute("start").as_double(), c.attribute("span").as_double(360)};
        } else if (tag == "line" || tag == "poly") {
            cmd.geometry =
                PolyCmd{parsePoints(c.attribute("points").as_string()), c.attribute("closed").as_bool()};
        } else {
            // An unknown tag adds no command; the rest of the shape is still built.
            continue;
        }
        s->add(std::move(cmd));
    }
    return s;
}

TextAlign parseAlign(std::string_view a) {
    if (a == "center") return TextAlign::Center;
    if (a == "right") return TextAlign::Right;
    return TextAlign::Left;
}

AutoSize parseAutoSize(std::string_view a) {
    if (a == "left") return AutoSize::Left;
    if (a == "center") return AutoSize::Center;
    if (a == "right") return AutoSize::Right;
    return AutoSize::None;
}

// Turns in whole steps, like the spokes of a loading ring; ticks only while it is on the stage.
class Spinner : public Node {
  public:
    Spinner(Stage& stage, int steps, double periodMs)
        : stage_(stage), steps_(std::max(1, steps)), period_(periodMs) {}
    // Needs a shared_ptr that already owns the spinner, so it cannot be called from the
    // constructor. The callbacks hold a weak pointer, as a strong one kept by the node's own
    // connection could keep the node alive; the members are used only after lock succeeds.
    void startTurning() {
        std::weak_ptr<Node> self = shared_from_this();
        frame_ = stage_.scheduler().onFrame(
            [self, this] {
                auto me = self.lock();
                if (!me || me->root() != &stage_.top()) return;
                // The step comes from the stage clock and is not added up, so a late frame causes
                // no drift. With 12 steps, a period of 1000 and a clock at 2260, the fraction is
                // 0.26, the step 3 and the rotation 90 degrees. This replaces any rotation given
                // in the artwork.
                const double step = std::floor(std::fmod(stage_.now(), period_) / period_ * steps_);
                setRotation(step * 360.0 / steps_);
            },
            [self, this] {
                auto me = self.lock();
                return me && me->root() == &stage_.top();
            });
    }

  private:
    Stage& stage_;
    int steps_;
    double period_;
    ScopedConnection frame_;
};

}  // namespace

Library::Library(Stage& stage, ImageLoader loadImage) : stage_(stage), loadImage_(std::move(loadImage)) {}

// Defined here because the header only declares xml_document, and destroying docs_ needs the
// complete type.
Library::~Library() = default;

bool Library::load(const std::string& xmlText) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_string(xmlText.c_str())) return false;
    const auto top = doc->child("artwork");
    if (!top) return false;
    // A symbol whose name is already known replaces the earlier one, also across documents. Nodes
    // made before that are not rebuilt.
    for (const auto& s : top.children("symbol")) symbols_[s.attribute("name").as_string()] = s;
    docs_.push_back(std::move(doc));
    return true;
}

bool Library::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    return load(ss.str());
}

bool Library::loadDirectory(const std::string& dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // A folder that cannot be opened sets ec and gives no entries, which is reported below before
    // anything is loaded.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".xml") files.push_back(e.path());
    }
    if (ec) return false;
    // The directory gives its entries in no fixed order; sorting makes it predictable which file
    // wins when two define the same symbol.
    std::sort(files.begin(), files.end());
    bool ok = true;
    // loadFile stands before the && so that a bad file does not keep the later ones from loading.
    for (const auto& f : files) ok = loadFile(f.string()) && ok;
    return ok;
}

std::optional<Image> Library::picture(const std::string& relativePath) const {
    auto cached = images_.find(relativePath);
    if (cached == images_.end() && loadImage_) {
        // Only a picture that was found is cached; after a failure the loader is asked again at
        // the next call.
        if (auto img = loadImage_(relativePath)) cached = images_.emplace(relativePath, *img).first;
    }
    if (cached == images_.end()) return std::nullopt;
    return cached->second;
}

std::vector<std::string> Library::symbolNames() const {
    std::vector<std::string> out;
    out.reserve(symbols_.size());
    for (const auto& [name, e] : symbols_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

bool Library::has(const std::string& symbol) const {
    return symbols_.contains(symbol);
}

// Of the symbol element's own attributes only those for screen readers are applied; a position or
// scale written there has no effect. An unknown name still gives a node, so callers need no null
// check.
Node::Ptr Library::make(const std::string& symbol) const {
    auto it = symbols_.find(symbol);
    auto n = Node::make(symbol);
    if (it == symbols_.end()) return n;
    applyAccess(*n, it->second);
    fillChildren(*n, it->second, 0);
    return n;
}

void Library::fillChildren(Node& parent, const pugi::xml_node& e, int depth) const {
    for (const auto& c : e.children()) {
        if (c.type() != pugi::node_element) continue;
        // build returns null for an unknown tag or when too deep; that element is left out and its
        // siblings go on.
        if (auto n = build(c, depth + 1)) parent.addChild(std::move(n));
    }
}

Node::Ptr Library::build(const pugi::xml_node& e, int depth) const {
    if (depth > kMaxDepth) return nullptr;
    const std::string_view tag = e.name();
    Node::Ptr n;
    if (tag == "group") {
        n = Node::make();
        applyCommon(*n, e);
        fillChildren(*n, e, depth);
    } else if (tag == "spinner") {
        auto sp = std::make_shared<Spinner>(stage_, e.attribute("steps").as_int(12),
                                            e.attribute("period").as_double(1000));
        sp->startTurning();
        applyCommon(*sp, e);
        fillChildren(*sp, e, depth);
        n = sp;
    } else if (tag == "use") {
        auto it = symbols_.find(e.attribute("symbol").as_string());
        n = Node::make();
        // The symbol's role and label go in first so that the use element can override them in
        // applyCommon: a symbol with role button and label Menu, used with label Close, stays a
        // button but is read as Close.
        if (it != symbols_.end()) applyAccess(*n, it->second);
        applyCommon(*n, e);
        // Passes on the depth of the use element itself, so each round of a symbol that contains
        // itself goes at least one level deeper and ends at kMaxDepth.
        if (it != symbols_.end()) fillChildren(*n, it->second, depth);
    } else if (tag == "shape") {
        n = buildShape(e);
        applyCommon(*n, e);
    } else if (tag == "text") {
        auto t = TextField::make({}, stage_.metrics());
        applyCommon(*t, e);
        TextStyle st;
        st.size = e.attribute("size").as_double(12);
        st.bold = e.attribute("bold").as_bool();
        if (auto f = e.attribute("font")) st.font = f.as_string();
        t->setStyle(st);
        // A missing or unreadable colour falls back to an opaque dark grey.
        t->setColor(parseColor(e.attribute("color").as_string()).value_or(0xFF1B1B1B));
        t->setAlign(parseAlign(e.attribute("align").as_string()));
        t->setWordWrap(e.attribute("wrap").as_bool());
        t->setMaxLines(e.attribute("maxLines").as_int());
        t->setWidth(e.attribute("w").as_double(100));
        t->setHeight(e.attribute("h").as_double(20));
        t->setText(e.text().as_string());
        t->setAutoSize(parseAutoSize(e.attribute("autoSize").as_string()));
        n = t;
    } else if (tag == "image") {
        // A picture that cannot be had becomes an empty image, so the node still exists under its
        // name and position.
        n = Picture::make(picture(e.attribute("src").as_string()).value_or(Image{}));
        applyCommon(*n, e);
        // A size is set only where the picture has one to start from.
        if (auto w = e.attribute("w"); w && n->localBounds().width > 0) n->setWidth(w.as_double());
        if (auto h = e.attribute("h"); h && n->localBounds().height > 0) n->setHeight(h.as_double());
    } else {
        return nullptr;
    }
    return n;
}

}  // namespace stage
