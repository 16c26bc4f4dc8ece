/*
 * Turns role words into roles and works out the spoken name and the ticked state of a node.
 * accessibleName takes a label as it is, and otherwise joins what collect finds in the descendants
 * without a role. Only when that gives nothing does nestedNames run, which calls accessibleName
 * again on visible nodes that have a role, so the two recurse down the tree together.
 */
#include "stage/access.h"

#include <array>
#include <utility>

#include "stage/node.h"
#include "stage/text_field.h"

namespace stage {

namespace {

constexpr std::array<std::pair<std::string_view, Role>, 11> kRoles{{{"button", Role::Button},
                                                                    {"listitem", Role::ListItem},
                                                                    {"heading", Role::Heading},
                                                                    {"link", Role::Link},
                                                                    {"slide", Role::Slide},
                                                                    {"dialog", Role::Dialog},
                                                                    {"list", Role::List},
                                                                    {"text", Role::Text},
                                                                    {"checkbox", Role::CheckBox},
                                                                    {"alert", Role::Alert},
                                                                    {"image", Role::Image}}};

void collect(const Node& n, std::string& out) {
    if (!n.visible()) return;
    std::string part = n.access().label;
    if (part.empty()) {
        if (const auto* t = dynamic_cast<const TextField*>(&n)) part = t->text();
    }
    if (!part.empty()) {
        if (!out.empty()) out += ", ";
        out += part;
        // A label stands for everything beneath it, so the descent ends here. A field's own text
        // does not: its children are still read after it.
        if (!n.access().label.empty()) return;
    }
    for (const auto& c : n.children()) {
        if (c->access().role == Role::None) collect(*c, out);
    }
}

// The names of the nearest nodes with a role of their own inside n.
void nestedNames(const Node& n, std::string& out) {
    for (const auto& c : n.children()) {
        if (!c->visible()) continue;
        // A child without a role is passed through with the same out, so names found at different
        // depths share one separated list.
        if (c->access().role == Role::None) {
            nestedNames(*c, out);
            continue;
        }
        const std::string inner = accessibleName(*c);
        if (inner.empty()) continue;
        if (!out.empty()) out += ", ";
        out += inner;
    }
}

}  // namespace

Role roleNamed(std::string_view name) {
    for (const auto& [n, r] : kRoles) {
        if (n == name) return r;
    }
    return Role::None;
}

bool actionable(Role r) {
    return r == Role::Button || r == Role::ListItem || r == Role::Link || r == Role::Slide ||
           r == Role::CheckBox;
}

bool checked(const Node& n) {
    // Without a named tick child the state is unticked, and so it is when the name finds no node.
    if (n.access().checkedBy.empty()) return false;
    const auto tick = n.find(n.access().checkedBy);
    return tick && tick->visible();
}

std::string accessibleName(const Node& n) {
    if (!n.access().label.empty()) return n.access().label;
    std::string out;
    // The field's own text comes before that of its children. The visibility of n itself is not
    // tested here, only that of the nodes below it.
    if (const auto* t = dynamic_cast<const TextField*>(&n)) out = t->text();
    for (const auto& c : n.children()) {
        if (c->access().role == Role::None) collect(*c, out);
    }
    // Nothing of its own to read (a slide that shows an advertisement): what it holds names it.
    if (out.empty()) nestedNames(n, out);
    return out;
}

}  // namespace stage
