#pragma once

#include <atomic>
#include <optional>
#include <utility>

namespace zdv::server {

// At most a set number of holders at once, for work whose memory or CPU must stay bounded
// whatever arrives; the one past it is refused at once instead of waiting.
class Slots {
  public:
    explicit Slots(int limit) : limit_(limit) {}
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // One slot, given back when it goes.
    class Held {
      public:
        explicit Held(Slots& slots) : slots_(&slots) {}
        Held(Held&& other) noexcept : slots_(std::exchange(other.slots_, nullptr)) {}
        Held& operator=(Held&&) = delete;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() {
            if (slots_) slots_->used_.fetch_sub(1);
        }

      private:
        Slots* slots_;
    };

    // A slot, or nothing when all are taken.
    std::optional<Held> take() {
        if (used_.fetch_add(1) >= limit_) {
            used_.fetch_sub(1);
            return std::nullopt;
        }
        return std::optional<Held>(std::in_place, *this);
    }

  private:
    const int limit_;
    std::atomic<int> used_{0};
};

}  // namespace zdv::server
