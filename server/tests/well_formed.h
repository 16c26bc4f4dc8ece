#pragma once

#include <string>

namespace zdv::server::testing {

// Empty when the document is well-formed XML to a strict parser (encoding and characters included),
// otherwise the parser's complaint.
std::string xmlProblem(const std::string& document);

}  // namespace zdv::server::testing
