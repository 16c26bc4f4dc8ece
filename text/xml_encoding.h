#pragma once

#include <string>
#include <string_view>

namespace text {

enum class Encoding { Utf8, Utf16Le, Utf16Be, Windows1252, Iso8859_15 };

// The encoding a label names, as browsers read labels ("latin1", "iso-8859-1", "us-ascii" and
// "windows-1252" all name windows-1252); a label they do not know reads as UTF-8.
[[nodiscard]] Encoding encodingForLabel(std::string_view label);

// The charset parameter of a Content-Type header value, or "" when it has none.
[[nodiscard]] std::string charsetOf(std::string_view contentType);

// Which encoding an XML document's bytes are in: a byte order mark first, then the encoding its
// declaration names, then the charset of the HTTP Content-Type, else UTF-8.
[[nodiscard]] Encoding detectXmlEncoding(std::string_view bytes, std::string_view contentType);

// The document as UTF-8, decoded as a browser decodes it; broken sequences become U+FFFD, so no raw
// byte ever reaches the screen. The byte order mark is dropped; the declaration is left as it is,
// so parse the result as UTF-8 whatever it says.
[[nodiscard]] std::string decodeXml(std::string_view bytes, std::string_view contentType = {});

}  // namespace text
