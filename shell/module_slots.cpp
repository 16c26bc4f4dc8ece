/*
 * Slides a module in from the right edge and out again. Opening hands the module to its slot in
 * the run, puts its node on the root and changes screen at once; closing changes screen first and
 * takes the node off the display when the slide ends.
 */
#include "shell/appbasis.h"
#include "shell/run.h"

namespace shell {

using state::Scherm;

Module& appbasis::openModule(modules::ModuleSlot slot, std::unique_ptr<Module> module, Scherm screen,
                             Slide slide) {
    auto node = module->node();
    // Taken before the move below empties `module`; from `put` on, the slot owns the object.
    auto* opened = module.get();
    // The panel handle never outlives the panel it names.
    if (slot == modules::ModuleSlot::paneel) run_->panel = nullptr;
    run_->modules.put(slot, std::move(module));
    node->setX(320);
    root_->addChild(node);
    gaNaar(screen);
    // A module replaced (and so destroyed) while it slid in never starts.
    stage().tweens().to(node, stage::Prop::X, 0, slide.seconds, slide.ease,
                        opened->leven().guard([opened] { opened->geopend(); }));
    return *opened;
}

void appbasis::closeModule(modules::ModuleSlot slot, Scherm naar, Slide slide, std::function<void()> daarna) {
    // With an empty slot nothing changes: the screen stays and `daarna` does not run.
    if (!run_->modules[slot]) return;
    setScherm(naar);
    auto node = run_->modules[slot]->node();
    const bool frontPage = naar == Scherm::voorpagina;
    if (frontPage && !nav_.menuNeer) run_->scrollList.arm();
    stage().tweens().to(node, stage::Prop::X, 320, slide.seconds, slide.ease,
                        run_->leven.guard([this, node, frontPage, daarna = std::move(daarna)] {
                            node->removeFromParent();
                            if (frontPage) run_->voorpagina.slider().startsliderF();
                            if (daarna) daarna();
                        }));
}

}  // namespace shell
