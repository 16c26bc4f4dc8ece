#include "platform/xml_reader.h"

#include <string>

#include "text/xml_encoding.h"

namespace platform {

bool readXml(pugi::xml_document& doc, std::string_view bytes, std::string_view contentType,
             unsigned options) {
    const std::string utf8 = text::decodeXml(bytes, contentType);
    // Already decoded: the declaration's encoding no longer applies.
    return static_cast<bool>(doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8));
}

}  // namespace platform
