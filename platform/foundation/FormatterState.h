#pragma once

// What a formatter was set to, and the ICU formatter made from it, under one lock: an ICU
// formatter may not be used by two threads at once. A change drops the made formatter; the
// next use makes it again, as `Engine(const Settings&)`. Copies take the settings only.

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

template <class Settings, class Engine>
class FormatterState {
public:
    explicit FormatterState(Settings settings) : settings_(std::move(settings)) {}
    FormatterState(const FormatterState& other) : settings_(other.settings()) {}
    FormatterState& operator=(const FormatterState& other) {
        if (this == &other) return *this;
        Settings copy = other.settings();
        std::lock_guard lock(mutex_);
        settings_ = std::move(copy);
        engine_.reset();
        return *this;
    }

    Settings settings() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }

    // What `read(settings)` answers.
    template <class F>
    decltype(auto) read(F&& read) const {
        std::lock_guard lock(mutex_);
        return read(static_cast<const Settings&>(settings_));
    }

    // `edit(settings)`; the formatter is made again at its next use.
    template <class F>
    void change(F&& edit) {
        std::lock_guard lock(mutex_);
        edit(settings_);
        engine_.reset();
    }

    // What `use(engine)` or `use(engine, settings)` answers.
    template <class F>
    decltype(auto) use(F&& use) const {
        std::lock_guard lock(mutex_);
        if (!engine_) engine_ = std::make_unique<Engine>(settings_);
        if constexpr (std::is_invocable_v<F, const Engine&, const Settings&>)
            return use(static_cast<const Engine&>(*engine_), static_cast<const Settings&>(settings_));
        else
            return use(static_cast<const Engine&>(*engine_));
    }

private:
    // Guards settings_ and the ICU formatter.
    mutable std::mutex mutex_;
    Settings settings_;
    mutable std::unique_ptr<Engine> engine_;
};
