#pragma once

#include <memory>
#include <string_view>

#include "platform/device.h"
#include "platform/text_input.h"
#include "stage/node.h"

namespace modules {

// One native text field of the app's forms, in canvas units.
struct FormField {
    double y;
    double height = 30;
    int maxChars = 50;  // 0: no limit
    platform::Capitalise capitalise = platform::Capitalise::Sentences;
    platform::Keyboard keyboard = platform::Keyboard::Text;
    bool multiline = false;
};

// The field 10 units from the left and 300 wide, in 17-unit type, Dutch auto-correction on; when
// its keyboard closes the canvas takes the focus back, so that no field keeps it.
[[nodiscard]] std::unique_ptr<platform::TextInput> makeFormField(platform::Device& device, double verhouding,
                                                                 const FormField& layout);

// Names the field for a screen reader by the label that stands beside it in the form's artwork.
void nameByLabel(platform::TextInput& field, const stage::Node& form, std::string_view labelPath);

}  // namespace modules
