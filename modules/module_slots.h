#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "modules/module.h"

namespace modules {

// The slots modules open in: the slide-up web panel (the root's own), the weather screen, the
// statement of the day, the tip wizard and the advertising form. A new module adds its slot here,
// before `count`, which only counts them.
enum class ModuleSlot : std::size_t { paneel, weer, stelling, tip, adverteren, tekstgrootte, count };
inline constexpr std::size_t kModuleSlots = static_cast<std::size_t>(ModuleSlot::count);

// One module per slot. A slot keeps its last module until the next opening replaces it; access
// is checked (a value outside the enumeration throws instead of reading past the slots).
class ModuleSlots {
  public:
    [[nodiscard]] Module* operator[](ModuleSlot s) const { return slots_.at(index(s)).get(); }
    void put(ModuleSlot s, std::unique_ptr<Module> m) { slots_.at(index(s)) = std::move(m); }
    void clear() {
        for (auto& m : slots_) m.reset();
    }
    // The modules in slot order, empty slots included (as null).
    [[nodiscard]] auto begin() const { return slots_.begin(); }
    [[nodiscard]] auto end() const { return slots_.end(); }

  private:
    [[nodiscard]] static constexpr std::size_t index(ModuleSlot s) { return static_cast<std::size_t>(s); }
    std::array<std::unique_ptr<Module>, kModuleSlots> slots_;
};

}  // namespace modules
