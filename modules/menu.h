#pragma once

#include <functional>
#include <memory>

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
class Menu {
  public:
    virtual ~Menu() = default;
    // The menu has opened (`eerder`: it was opened before in this run) or starts to close.
    virtual void startFlip(bool eerder) = 0;
    virtual void stopFlip() = 0;
    // The tweet wall is open (`widgetnu`) / slides it out.
    [[nodiscard]] virtual bool wallOpen() const = 0;
    virtual void SchuifWeg() = 0;
    // The menu's statement tile shows this title.
    virtual void toonStellingTitel(const std::string& titel) = 0;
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
