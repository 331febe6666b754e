// A list of plain callbacks that a component publishes (onUpgradeWeaponLevel and friends).
// Subscribers add a callback and keep the returned id to remove it; removing during Invoke is
// safe (the removed callback is skipped from then on).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Id = int;
    Id Add(std::function<void(Args...)> fn) {
        handlers_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void Remove(Id id) {
        for (auto& h : handlers_)
            if (h.id == id) h.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void Clear() {
        for (auto& h : handlers_) h.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i)
            if (handlers_[i].fn) handlers_[i].fn(args...);
        if (--depth_ == 0) Compact();
    }
    size_t count() const {
        size_t c = 0;
        for (const auto& h : handlers_) c += h.fn ? 1 : 0;
        return c;
    }

private:
    void Compact() {
        std::erase_if(handlers_, [](const Handler& h) { return !h.fn; });
    }
    struct Handler {
        Id id;
        std::function<void(Args...)> fn;
    };
    std::vector<Handler> handlers_;
    Id lastId_ = 0;
    int depth_ = 0;
};

}  // namespace eng
