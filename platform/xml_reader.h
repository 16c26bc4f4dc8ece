#pragma once

#include <string_view>

#include <pugixml.hpp>

namespace platform {

// Reads an XML document from outside (a feed, a list, the edition file, tweets, weather): its bytes
// are decoded to UTF-8 first, as a browser decodes them (byte order mark, declaration, then the
// HTTP charset), so every reader sees the same text. False when it is not well-formed.
bool readXml(pugi::xml_document& doc, std::string_view bytes, std::string_view contentType = {},
             unsigned options = pugi::parse_default);

}  // namespace platform
