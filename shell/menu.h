#pragma once

#include <functional>
#include <memory>

#include "stage/node.h"

namespace shell {

class appbasis;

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
};

using MenuFactory = std::function<std::unique_ptr<Menu>(appbasis& root, stage::Node::Ptr bar)>;

}  // namespace shell
