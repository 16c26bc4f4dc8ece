#pragma once

#include <string>

namespace modules {

// Where the tip wizard puts the focus after a check.
enum class TipField { none, title, text, name, email };

// The first step's check: both markers when title and text are empty, else the one that is missing.
// A text of only spaces counts as filled.
struct ArticleCheck {
    bool titleMarker = false;
    bool textMarker = false;
    TipField focus = TipField::none;
    [[nodiscard]] bool passes() const { return !titleMarker && !textMarker; }
};
[[nodiscard]] ArticleCheck checkArticleStep(const std::string& title, const std::string& text);

// The third step's check: only the boxes that are ticked are checked; the name comes first.
struct MentionCheck {
    TipField marker = TipField::none;  // also where the focus goes
    std::string message;
    [[nodiscard]] bool passes() const { return marker == TipField::none; }
};
[[nodiscard]] MentionCheck checkMentionStep(bool nameTicked, const std::string& name, bool emailTicked,
                                            const std::string& email);

}  // namespace modules
