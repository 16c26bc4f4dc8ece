#include "modules/e_mail.h"

#include <regex>

namespace modules {

bool checkEmail(const std::string& text) {
    // The fields hold at most 50 characters; anything far longer is no address of this form.
    if (text.size() > 254) return false;
    static const std::regex kRule(
        "^[0-9a-zA-Z][-._a-zA-Z0-9]*@([0-9a-zA-Z][-._0-9a-zA-Z]*\\.)+[a-zA-Z]{2,4}$");
    return std::regex_match(text, kRule);
}

}  // namespace modules
