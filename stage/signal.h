#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace stage {

// A handle to one connected slot. Disconnecting is idempotent; the handle does not own the slot,
// so dropping it leaves the slot connected (use ScopedConnection for that).
class [[nodiscard]] Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<bool> alive) : alive_(std::move(alive)) {}
    void disconnect() {
        if (auto a = alive_.lock()) *a = false;
        alive_.reset();
    }
    [[nodiscard]] bool connected() const {
        auto a = alive_.lock();
        return a && *a;
    }

  private:
    std::weak_ptr<bool> alive_;
};

class ScopedConnection {
  public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.disconnect();
            c_ = std::exchange(o.c_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.disconnect(); }
    void disconnect() { c_.disconnect(); }
    [[nodiscard]] bool connected() const { return c_.connected(); }

  private:
    Connection c_;
};

// Any number of connections that end with their owner, for signals of nodes that come and go:
// those whose signal has gone are dropped as new ones come.
class Connections {
  public:
    void add(Connection c) {
        std::erase_if(list_, [](const ScopedConnection& s) { return !s.connected(); });
        list_.emplace_back(std::move(c));
    }
    void clear() { list_.clear(); }
    [[nodiscard]] std::size_t size() const { return list_.size(); }

  private:
    std::vector<ScopedConnection> list_;
};

// Slots may connect or disconnect others (or themselves) while the signal is being emitted:
// emission walks a snapshot and skips slots that were disconnected meanwhile.
template <typename... Args>
class Signal {
  public:
    [[nodiscard]] Connection connect(std::function<void(Args...)> fn) {
        auto slot = std::make_shared<Slot>(Slot{std::make_shared<bool>(true), std::move(fn)});
        slots_.push_back(slot);
        return Connection(slot->alive);
    }
    void notify(Args... args) {
        prune();
        const auto snapshot = slots_;
        for (const auto& s : snapshot) {
            if (*s->alive) s->fn(args...);
        }
    }
    void clear() {
        for (auto& s : slots_) *s->alive = false;
        slots_.clear();
    }
    [[nodiscard]] bool empty() const {
        for (const auto& s : slots_) {
            if (*s->alive) return false;
        }
        return true;
    }

  private:
    struct Slot {
        std::shared_ptr<bool> alive;
        std::function<void(Args...)> fn;
    };
    void prune() {
        std::erase_if(slots_, [](const auto& s) { return !*s->alive; });
    }
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace stage
