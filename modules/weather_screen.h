/*
 * Declares the weather screen as a module that its host opens through geopend and leaves through
 * terug. It owns the strip, the web view and the pending feed request, but holds the device,
 * navigation, loader and host by reference, so these must outlive it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "modules/module.h"
#include "modules/module_host.h"
#include "modules/weather_widget.h"
#include "news/load_state.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/settings_file.h"
#include "platform/web_view.h"
#include "stage/library.h"
#include "stage/signal.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"

namespace modules {

// The weather screen: the five-day forecast and today's forecast text with the rain radar.
class hetweer final : public Module {
  public:
    hetweer(platform::Device& device, stage::Library& library, const platform::SettingsFile& settings,
            state::NavigatieOps& nav, state::LaderOps& lader, ModuleHost& host);
    ~hetweer() override;

    void StartWeer();
    void StopWeer();
    void terugnaar();
    void loadXmlFeedWEER();
    void processXMLWEER(const std::string& body, const std::string& contentType = {});

    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override { return s == state::Scherm::weer; }
    void terug(state::Scherm s) override;
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }
    void geopend() override { StartWeer(); }
    [[nodiscard]] weerwidget& widget() { return *weerwidgett_; }
    [[nodiscard]] platform::WebView& view() { return *webView2_; }
    // The ring and the failure message below the title bar.
    [[nodiscard]] const news::LoadState& laadstaat() const { return laadstaat_; }

  private:
    // State of one half of the screen. It is waiting until its request ends, then in (fresh or
    // from a kept copy) or failed; a retry takes failed back to waiting.
    enum class Part { waiting, in, failed };
    void answered(Part& part, bool ok);
    void opnieuw();

    std::string weerURL_;
    std::string radar2Url_;
    std::string radar3Url_;
    platform::Device& device_;
    state::NavigatieOps& nav_;
    state::LaderOps& lader_;
    ModuleHost& host_;
    stage::Node::Ptr node_;
    std::unique_ptr<weerwidget> weerwidgett_;
    std::unique_ptr<platform::WebView> webView2_;
    // Holds a value just while the feed request is under way, which is what tells StopWeer and the
    // destructor whether there is something to cancel.
    std::optional<platform::RequestId> request_;
    stage::ScopedConnection terug_;
    Part widgetPart_ = Part::waiting;
    Part feedPart_ = Part::waiting;
    // Set by StopWeer and not cleared again: a stopped screen ignores later answers and retries.
    bool stopped_ = false;
    news::LoadState laadstaat_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed module.
    stage::Lifetime leven_;
};

}  // namespace modules
