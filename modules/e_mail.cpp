#include "modules/e_mail.h"

#include "text/email_rule.h"

namespace modules {

bool checkEmail(const std::string& text) {
    // The fields hold at most 50 characters; anything far longer is no address of this form.
    if (text.size() > 254) return false;
    return text::isEmailAddress(text);
}

}  // namespace modules
