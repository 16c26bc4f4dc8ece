#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/module.h"
#include "modules/module_host.h"
#include "platform/device.h"
#include "platform/text_input.h"
#include "stage/library.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "state/loader_ops.h"

namespace modules {

// The advertising enquiry: contact, name, telephone and e-mail address, checked and sent to the
// content server, then a thank-you.
class adverterenWidget final : public Module {
  public:
    // `sluit` slides the form out and puts back the screen it covered.
    adverterenWidget(platform::Device& device, stage::Library& library, state::LaderOps& lader,
                     ModuleHost& host, std::function<void()> sluit);
    ~adverterenWidget() override;

    void init();
    void einde1F();
    void naarstap2();
    void opstuurstap();
    void ladenF(const std::string& aan);

    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override { return s == state::Scherm::adverteren; }
    void terug(state::Scherm) override { einde1F(); }
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }
    void geopend() override { init(); }
    [[nodiscard]] platform::TextInput& veld(std::size_t i) { return *velden_[i]; }
    [[nodiscard]] std::string melding() const;

    static constexpr std::size_t kContact = 0, kNaam = 1, kTel = 2, kEmail = 3;

  private:
    void show(const char* path, bool visible);
    void setText(const char* path, const std::string& text);

    platform::Device& device_;
    state::LaderOps& lader_;
    ModuleHost& host_;
    std::function<void()> sluit_;
    std::string testenurl_;
    stage::Node::Ptr node_;
    std::array<std::unique_ptr<platform::TextInput>, 4> velden_;
    std::vector<stage::ScopedConnection> knoppen_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed module.
    stage::Lifetime leven_;
};

}  // namespace modules
