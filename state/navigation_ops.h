#pragma once

#include "state/navigation_state.h"

namespace state {

// The navigation's named operations: what an area may change in `Navigatie`. The root owns the
// state and implements these; areas hold this interface, never the root.
class NavigatieOps {
  public:
    [[nodiscard]] virtual const Navigatie& nav() const = 0;
    virtual void setScherm(Scherm s) = 0;
    // The tap lock: false when a tap's action is still running (the new tap is then ignored).
    [[nodiscard]] virtual bool beginTap() = 0;
    virtual void endTap() = 0;
    // An article is being opened (it ends when its page is in); `niveau` 1 after a link in it.
    virtual void setBerichtbezig(bool bezig) = 0;
    virtual void setBerichtniveau(int niveau) = 0;
    virtual void setGebaar(Gebaar g) = 0;
    // The category window: the category chosen, and its filling, during which the top bar's
    // category and offers buttons are unarmed and after which a left window stops filling.
    virtual void kiesCategorie(int index) = 0;
    virtual void vullenBegint() = 0;
    virtual void vullenKlaar() = 0;
    virtual void setCatluister(bool luister) = 0;

  protected:
    ~NavigatieOps() = default;
};

}  // namespace state
