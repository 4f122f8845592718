#pragma once
// The one process-wide context. Every module keeps its state in one struct of
// its own, reached through qm::ctx().get<State>(); nothing else is static, so
// a test starts from a clean state by calling qm::ctx().reset().

#include <atomic>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace qm {

class Context {
public:
    // The module state of type T, created (value-initialised) on first use.
    // Each thread keeps the state it found last per type: the map is asked
    // again only after a reset (or by another context).
    template <class T>
    T &get()
    {
        struct Last {
            const Context *owner = nullptr;
            uint64_t epoch = 0;
            T *state = nullptr;
        };
        static thread_local Last last;
        if (last.owner == this && last.epoch == epoch_)
            return *last.state;
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) {
            it = states_.emplace(std::type_index(typeid(T)),
                                 std::shared_ptr<void>(std::make_shared<T>())).first;
        }
        T *state = static_cast<T *>(it->second.get());
        last = {this, epoch_, state};
        return *state;
    }

    // Drops every module state; the next get() starts afresh. A state whose
    // destructor reaches another module (a player closing reads the clock)
    // finds a map that is not being cleared under it: the states are moved
    // out first, and what their destructors make anew is dropped in turn.
    void reset()
    {
        for (int round = 0; round < 8 && !states_.empty(); ++round) {
            auto old = std::move(states_);
            states_ = {};
            epoch_ = nextEpoch();
            old.clear();
        }
        epoch_ = nextEpoch();
    }

    Context() : epoch_(nextEpoch()) {}
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
    ~Context() { reset(); }

private:
    // Epochs are unique over all contexts: one made where another was
    // finds nothing of the other's.
    static uint64_t nextEpoch()
    {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }

    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    uint64_t epoch_ = 0;
};

Context &ctx();

} // namespace qm
