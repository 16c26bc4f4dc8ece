#include "platform/xml_reader.h"

#include <string>

#include "text/utf8_clean.h"
#include "text/xml_encoding.h"

namespace platform {

bool readXml(pugi::xml_document& doc, std::string_view bytes, std::string_view contentType,
             unsigned options) {
    // Most documents are clean UTF-8 already: those are parsed from their own bytes.
    if (text::detectXmlEncoding(bytes, contentType) == text::Encoding::Utf8) {
        std::string_view body = bytes;
        if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
        if (text::cleanLength(body) == body.size())
            return static_cast<bool>(doc.load_buffer(body.data(), body.size(), options, pugi::encoding_utf8));
    }
    const std::string utf8 = text::decodeXml(bytes, contentType);
    // Already decoded: the declaration's encoding no longer applies.
    return static_cast<bool>(doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8));
}

}  // namespace platform
