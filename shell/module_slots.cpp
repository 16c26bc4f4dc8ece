#include "shell/appbasis.h"

namespace shell {

using state::Scherm;

Module& appbasis::openModule(std::size_t slot, std::unique_ptr<Module> module, Scherm screen, Slide slide) {
    auto node = module->node();
    auto* opened = module.get();
    // The panel handle never outlives the panel it names.
    if (slot == 0) panel_ = nullptr;
    modules_[slot] = std::move(module);
    node->setX(320);
    root_->addChild(node);
    gaNaar(screen);
    // A module replaced (and so destroyed) while it slid in never starts.
    stage().tweens().to(node, stage::Prop::X, 0, slide.seconds, slide.ease,
                        opened->leven().guard([opened] { opened->geopend(); }));
    return *opened;
}

void appbasis::closeModule(std::size_t slot, Slide slide, std::function<void()> daarna) {
    if (!modules_[slot]) return;
    auto node = modules_[slot]->node();
    stage().tweens().to(node, stage::Prop::X, 320, slide.seconds, slide.ease,
                        run_->guard([node, daarna = std::move(daarna)] {
                            node->removeFromParent();
                            if (daarna) daarna();
                        }));
}

}  // namespace shell
