#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "stage/geometry.h"

namespace stage {

class Node;

// What a node is to a reader who cannot see the screen. The port turns it into its platform's
// accessibility objects; nodes without a role are only containers or decoration.
// An Alert is a line whose news is read out as soon as it shows or changes (a message under a
// form, a marker beside a field that is missing); an Image is a picture worth naming.
enum class Role { None, Button, ListItem, Heading, Link, Slide, Dialog, List, Text, CheckBox, Alert, Image };

[[nodiscard]] Role roleNamed(std::string_view name);
// Whether a tap on a node of that role does something: those are the ones a keyboard can reach.
[[nodiscard]] bool actionable(Role r);

struct Access {
    Role role = Role::None;
    // The name as the artwork gives it; empty: made from what the node shows.
    std::string label;
    // For a container that scrolls its children: brings a rectangle of its own coordinates into view.
    std::function<void(const Rect&)> scrollIntoView;
    // More about it, read after the name (what a marked field is missing).
    std::string description;
    // For a check box: the child whose showing means ticked.
    std::string checkedBy;
};

// The name a reader hears: the label, or else the labels and texts of the visible nodes inside, in
// drawing order and separated by ", ". Nodes with a role of their own are named by themselves.
[[nodiscard]] std::string accessibleName(const Node& n);
// A check box's state: its `checkedBy` child shows.
[[nodiscard]] bool checked(const Node& n);

}  // namespace stage
