/*
 * Judges the input of two tip wizard steps and hands back what to mark, leaving the showing to the
 * caller.
 */
#include "modules/tip_checks.h"

#include "modules/e_mail.h"

namespace modules {

ArticleCheck checkArticleStep(const std::string& title, const std::string& text) {
    ArticleCheck c;
    c.titleMarker = title.empty();
    c.textMarker = text.empty();
    if (c.titleMarker)
        c.focus = TipField::title;
    else if (c.textMarker)
        c.focus = TipField::text;
    return c;
}

MentionCheck checkMentionStep(bool nameTicked, const std::string& name, bool emailTicked,
                              const std::string& email) {
    if (nameTicked && name.empty()) return {TipField::name, "Vul uw naam in."};
    if (emailTicked && email.empty()) return {TipField::email, "Vul uw e-mail adres in."};
    // An empty address has already returned above with its own message, so checkEmail judges only
    // filled ones.
    if (emailTicked && !checkEmail(email)) return {TipField::email, "Het e-mail adres lijkt niet correct."};
    return {};
}

}  // namespace modules
