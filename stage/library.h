#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/image.h"
#include "stage/node.h"
#include "stage/stage.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace stage {

// The artwork library: symbols described in data files, made into display nodes by name.
//
// <artwork>
//   <symbol name="startlogo">
//     <shape name="achter"><rect x="-160" y="-400" w="320" h="800" fill="#0E4D7A"/></shape>
//     <text name="titel" x="0" y="0" w="300" h="40" size="30" bold="1" color="#FFFFFF"
//     align="center">...</text> <group name="lader" x="-150" y="30"> ... </group> <image name="logo"
//     src="pictures/logo.png"/> <use symbol="laadding" name="spinner" scale="0.5"/> <spinner name="ring"
//     steps="12" period="1000"> ... </spinner>
//   </symbol>
// </artwork>
//
// Every element takes name, x, y, scale, scaleX, scaleY, rotation, alpha, visible, mouseEnabled,
// mouseChildren, cache and clip ("x y w h"), and role, label and checked for screen readers (a symbol takes
// those too, for all its instances). Shapes hold rect (x y w h radius), ellipse (x y w h), line and
// poly (points="x,y x,y ..." closed="1") and arc (x y w h start span), each with fill, stroke, strokeWidth.
class Library {
  public:
    using ImageLoader = std::function<std::optional<Image>(const std::string& relativePath)>;

    Library(Stage& stage, ImageLoader loadImage);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Adds the symbols of one artwork document; false (and nothing added) if it is not valid.
    bool load(const std::string& xmlText);
    bool loadFile(const std::string& path);
    // Every *.xml file of the folder, in name order; false if any of them is not valid.
    bool loadDirectory(const std::string& dir);

    [[nodiscard]] bool has(const std::string& symbol) const;
    // Every symbol's name, sorted.
    [[nodiscard]] std::vector<std::string> symbolNames() const;
    // A new instance of the symbol, or an empty container of that name if there is none.
    [[nodiscard]] Node::Ptr make(const std::string& symbol) const;
    [[nodiscard]] std::shared_ptr<const TextMetrics> metrics() const { return stage_.metrics(); }
    // A picture of the library by its file name relative to the asset folder, decoded once.
    [[nodiscard]] std::optional<Image> picture(const std::string& relativePath) const;

  private:
    Node::Ptr build(const pugi::xml_node& e, int depth) const;
    void fillChildren(Node& parent, const pugi::xml_node& e, int depth) const;

    Stage& stage_;
    ImageLoader loadImage_;
    std::vector<std::unique_ptr<pugi::xml_document>> docs_;
    std::unordered_map<std::string, pugi::xml_node> symbols_;
    mutable std::unordered_map<std::string, Image> images_;
};

}  // namespace stage
