#include "modules/form_field.h"

namespace modules {

std::unique_ptr<platform::TextInput> makeFormField(platform::Device& device, double verhouding,
                                                   const FormField& spec) {
    const double v = verhouding;
    auto field = device.createTextInput(spec.multiline);
    field->setRect({10 * v, spec.y * v, 300 * v, spec.height * v});
    field->setFontSize(17 * v);
    field->setMaxChars(spec.maxChars);
    field->setCapitalise(spec.capitalise);
    field->setKeyboard(spec.keyboard);
    field->setAutoCorrect(true);
    field->setLocale("nl_NL");
    field->setKeyboardClosed([&device] { device.clearFocus(); });
    return field;
}

}  // namespace modules
