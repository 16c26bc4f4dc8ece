/*
 * Hands the whole document to expat in one final call, so an element left open counts as an error,
 * and returns expat's message with its line number. The unique_ptr frees the parser on both
 * returns.
 */
#include "well_formed.h"

#include <expat.h>

#include <memory>

namespace zdv::server::testing {

std::string xmlProblem(const std::string& document) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              &XML_ParserFree);
    if (XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE) ==
        XML_STATUS_OK)
        return {};
    return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
           std::to_string(XML_GetCurrentLineNumber(parser.get()));
}

}  // namespace zdv::server::testing
