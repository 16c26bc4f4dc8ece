#pragma once

#include <functional>
#include <memory>

#include "edition/reader_steps.h"
#include "modules/module_host.h"
#include "platform/device.h"
#include "platform/settings_file.h"
#include "stage/library.h"
#include "stage/node.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"

namespace modules {

// The top bar's own part as the root drives it: the menu above the bar and its tweet wall. The
// root makes it through the factory it is given, so the shell does not know its class.
class Menu : public edition::StatementTitle {
  public:
    virtual ~Menu() = default;
    // The whole top bar slides down to the bottom edge, the menu's pages above it filling the
    // screen; once it is down `down` runs and the menu starts. Only the menu moves the bar.
    virtual void slideDown(std::function<void()> down) = 0;
    // The menu stops and the bar slides back up, then `up`. Over an article the arrow stays: the
    // article turns it back itself.
    virtual void slideUp(bool overArticle, std::function<void()> up) = 0;
    // The tweet wall is open (`widgetnu`) / slides it out.
    [[nodiscard]] virtual bool wallOpen() const = 0;
    virtual void SchuifWeg() = 0;
    // The menu's statement tile shows this title.
    void toonStellingTitel(const std::string& titel) override = 0;
};

// What the root gives the top bar's part: the device, the artwork and the settings, and itself as
// navigation, the loading indicator and the modules' host. The top bar hands these on, each to the
// module that needs it.
struct MenuContext {
    platform::Device& device;
    stage::Library& library;
    const platform::SettingsFile& settings;
    state::NavigatieOps& nav;
    state::LaderOps& lader;
    ModuleHost& host;
};

using MenuFactory = std::function<std::unique_ptr<Menu>(const MenuContext& context, stage::Node::Ptr bar)>;

}  // namespace modules
