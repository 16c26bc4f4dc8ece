/*
 * Keeps the reader's text size in the device's store and applies it to the web pages. The menu
 * screen and the zoom keys both go through chooseTextSize, so the store holds the current choice
 * and both read it back from there.
 */
#include "modules/text_size.h"

#include <algorithm>
#include <string>

#include "stage/text_field.h"
#include "stage/touch.h"

namespace modules {

namespace {
constexpr const char* kKey = "tekstgrootte";
constexpr double kSlide = 0.5;

// A percentage outside the list counts as the first size.
std::size_t indexOf(int percent) {
    const auto it = std::find(kTextSizes.begin(), kTextSizes.end(), percent);
    return it == kTextSizes.end() ? 0 : static_cast<std::size_t>(it - kTextSizes.begin());
}
}  // namespace

int storedTextSize(const platform::Store& store) {
    const auto kept = store.get(kKey);
    if (!kept) return kTextSizes[0];
    for (const int p : kTextSizes) {
        // Compared as text, so a kept value must match exactly what chooseTextSize writes; "120"
        // counts, "120%" falls back to 100.
        if (*kept == std::to_string(p)) return p;
    }
    return kTextSizes[0];
}

void chooseTextSize(platform::Device& device, int percent) {
    // Snaps to a listed size before anything is applied or kept: 130 becomes 100.
    percent = kTextSizes[indexOf(percent)];
    device.setPageTextScale(percent / 100.0);
    device.store().set(kKey, std::to_string(percent));
}

int textSizeStep(int percent, int step) {
    if (step == 0) return kTextSizes[0];
    // Moves one place whatever the size of step, and stops at the ends: 120 with +1 gives 140, 170
    // with +1 stays 170.
    const auto i = static_cast<int>(indexOf(percent)) + (step > 0 ? 1 : -1);
    return kTextSizes[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(kTextSizes.size()) - 1))];
}

void applyStoredTextSize(platform::Device& device) {
    device.setPageTextScale(storedTextSize(device.store()) / 100.0);
    // Reads the store at each key press, so a choice made in the menu is the starting point. The
    // handler refers to the device and must not outlive it.
    device.setPageTextKeys(
        [&device](int step) { chooseTextSize(device, textSizeStep(storedTextSize(device.store()), step)); });
}

void releaseTextSizeKeys(platform::Device& device) {
    device.setPageTextKeys({});
}

TextSize::TextSize(platform::Device& device, stage::Library& library, ModuleHost& host,
                   state::Scherm terugNaar)
    : device_(device), host_(host), terugNaar_(terugNaar), node_(library.make("tekstgrootte")) {
    knoppen_.push_back(
        stage::onRelease(*node_, "widgetbalk.terug_btn", [this] { terug(state::Scherm::tekstgrootte); }));
    for (const int p : kTextSizes) {
        const std::string option = "optie" + std::to_string(p);
        knoppen_.push_back(stage::onRelease(*node_, option, [this, p] { choose(p); }));
    }
    show(storedTextSize(device_.store()));
}

void TextSize::terug(state::Scherm) {
    host_.closeModule(ModuleSlot::tekstgrootte, terugNaar_, {kSlide, stage::Ease::StrongOut});
}

void TextSize::choose(int percent) {
    chooseTextSize(device_, percent);
    // Shows what was kept rather than what was asked, so the mark matches the size in use after
    // snapping.
    show(storedTextSize(device_.store()));
}

void TextSize::show(int percent) {
    // All options are updated, so the mark and description also leave the one chosen before.
    for (const int p : kTextSizes) {
        auto option = node_->child("optie" + std::to_string(p));
        if (!option) continue;
        if (auto mark = option->child("gekozen")) mark->setVisible(p == percent);
        // A screen reader hears which one is chosen after its name.
        stage::Access access = option->access();
        access.description = p == percent ? "gekozen" : "";
        option->setAccess(std::move(access));
    }
    // At 120 percent the preview line is 14 * 1.2 = 16.8.
    if (auto line = node_->childAs<stage::TextField>("voorbeeld_txt"))
        line->setSize(kPreviewSize * percent / 100.0);
}

}  // namespace modules
