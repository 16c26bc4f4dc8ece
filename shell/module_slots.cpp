#include "shell/appbasis.h"

namespace shell {

using state::Scherm;

Module& appbasis::openModule(modules::ModuleSlot slot, std::unique_ptr<Module> module, Scherm screen,
                             Slide slide) {
    auto node = module->node();
    auto* opened = module.get();
    // The panel handle never outlives the panel it names.
    if (slot == modules::ModuleSlot::paneel) panel_ = nullptr;
    modules_.put(slot, std::move(module));
    node->setX(320);
    root_->addChild(node);
    gaNaar(screen);
    // A module replaced (and so destroyed) while it slid in never starts.
    stage().tweens().to(node, stage::Prop::X, 0, slide.seconds, slide.ease,
                        opened->leven().guard([opened] { opened->geopend(); }));
    return *opened;
}

void appbasis::closeModule(modules::ModuleSlot slot, Slide slide, std::function<void()> daarna) {
    if (!modules_[slot]) return;
    auto node = modules_[slot]->node();
    stage().tweens().to(node, stage::Prop::X, 320, slide.seconds, slide.ease,
                        run_->guard([node, daarna = std::move(daarna)] {
                            node->removeFromParent();
                            if (daarna) daarna();
                        }));
}

}  // namespace shell
