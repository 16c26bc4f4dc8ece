#pragma once

#include <memory>
#include <utility>

namespace stage {

// Ties callbacks to the life of their owner. A callback made by `guard` does nothing once the
// Lifetime has gone, so an object that keeps one as a member gets no tween completion, timer tick
// or reply after it is destroyed, whatever still holds the callback.
class Lifetime {
  public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    template <typename Fn>
    [[nodiscard]] auto guard(Fn fn) const {
        return [alive = std::weak_ptr<const bool>(alive_), fn = std::move(fn)](auto&&... args) mutable {
            if (alive.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace stage
