/*
 * Walks a display tree depth first, parents before children in their stored order, and turns the
 * nodes it keeps into one line of text each.
 */
#include "ports/qt/tree_text.h"

#include <cmath>
#include <cstdio>

#include "stage/picture.h"
#include "stage/shape.h"
#include "stage/text_field.h"

namespace qtport {

namespace {

// Rounds to two decimals and drops what says nothing: 1.50 becomes 1.5 and 2.00 becomes 2. The
// fixed decimals guarantee a dot, so stripping zeros from 100.00 stops there and leaves 100.
// Values that would round to -0 are set to 0 first.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

void describe(const stage::Node& n, int depth, std::vector<std::string>& out) {
    // Returning here also leaves out everything below a hidden node, whatever the children's own
    // flags say.
    if (!n.visible()) return;
    const auto* text = dynamic_cast<const stage::TextField*>(&n);
    const auto* picture = dynamic_cast<const stage::Picture*>(&n);
    const bool shape = dynamic_cast<const stage::Shape*>(&n) != nullptr;
    // Unnamed shapes are artwork strokes, too many to be of use.
    if (shape && n.name().empty() && n.children().empty()) return;
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += n.name().empty() ? "-" : n.name();
    line += text ? " text" : picture ? " picture" : shape ? " shape" : "";
    line += " " + num(n.x()) + "," + num(n.y());
    if (n.scaleX() != 1 || n.scaleY() != 1) line += " scale " + num(n.scaleX()) + "x" + num(n.scaleY());
    if (n.rotation() != 0) line += " rot " + num(n.rotation());
    if (n.alpha() != 1) line += " alpha " + num(n.alpha());
    if (picture)
        line += " " + std::to_string(picture->image().width) + "x" + std::to_string(picture->image().height);
    if (text) {
        std::string t;
        // A line break is written as a backslash and an n, so a node never takes more than one
        // line.
        for (char c : text->text()) t += c == '\n' ? std::string("\\n") : std::string(1, c);
        line += " \"" + t + "\"";
    }
    out.push_back(std::move(line));
    for (const auto& c : n.children()) describe(*c, depth + 1, out);
}

}  // namespace

std::vector<std::string> describeTree(const stage::Node& top) {
    std::vector<std::string> out;
    describe(top, 0, out);
    return out;
}

}  // namespace qtport
