/*
 * Turns a layout in canvas units into a native text field, and names such a field after its label.
 */
#include "modules/form_field.h"

#include "stage/access.h"

namespace modules {

std::unique_ptr<platform::TextInput> makeFormField(platform::Device& device, double verhouding,
                                                   const FormField& layout) {
    // With a factor of 2, y 125 becomes 250 and the width 600.
    const double v = verhouding;
    auto field = device.createTextInput(layout.multiline);
    field->setRect({10 * v, layout.y * v, 300 * v, layout.height * v});
    field->setFontSize(17 * v);
    field->setMaxChars(layout.maxChars);
    field->setCapitalise(layout.capitalise);
    field->setKeyboard(layout.keyboard);
    field->setAutoCorrect(true);
    field->setLocale("nl_NL");
    // Holds the device by reference, so the device must outlive the field.
    field->setKeyboardClosed([&device] { device.clearFocus(); });
    return field;
}

void nameByLabel(platform::TextInput& field, const stage::Node& form, std::string_view labelPath) {
    if (auto label = form.find(labelPath)) field.setAccessibleName(stage::accessibleName(*label));
}

}  // namespace modules
