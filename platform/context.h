#pragma once
// The one process-wide context. Every module keeps its state in one struct of
// its own, reached through qm::ctx().get<State>(); nothing else is static, so
// a test starts from a clean state by calling qm::ctx().reset().

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace qm {

class Context {
public:
    // The module state of type T, created (value-initialised) on first use.
    template <class T>
    T &get()
    {
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) {
            it = states_.emplace(std::type_index(typeid(T)),
                                 std::shared_ptr<void>(std::make_shared<T>())).first;
        }
        return *static_cast<T *>(it->second.get());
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
            old.clear();
        }
    }

    Context() = default;
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
    ~Context() { reset(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

Context &ctx();

} // namespace qm
