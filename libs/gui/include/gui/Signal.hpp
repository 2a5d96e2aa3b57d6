#pragma once

#include "gui/String.hpp"
#include "gui/Vector2.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace gui {
class Widget;

// A named signal. Handlers run in connection order, over a copy of the list, while the emitting
// widget is kept alive: a handler may destroy the emitter or (dis)connect handlers.
class Signal {
public:
    explicit Signal(String name) : m_name(std::move(name)) {}
    // Copies carry the name and no handlers.
    Signal(const Signal& other) : m_name(other.m_name) {}
    Signal& operator=(const Signal& other) {
        if (this != &other) {
            m_name = other.m_name;
            m_handlers.clear();
        }
        return *this;
    }
    virtual ~Signal() = default;

    const String& getName() const { return m_name; }

    // The handler gets the bound arguments (stored by value; std::ref for references).
    template <typename Func, typename... Args> std::uint64_t connect(Func&& handler, Args&&... args) {
        static_assert(std::is_invocable_v<std::decay_t<Func>&, std::decay_t<Args>&...>,
                      "the handler must take the bound arguments and nothing else");
        return addHandler([f = std::forward<Func>(handler), ... a = std::forward<Args>(args)](const void*) mutable {
            std::invoke(f, a...);
        });
    }

    bool disconnect(std::uint64_t id);
    void disconnectAll();
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool hasHandlers() const { return !m_handlers.empty(); }

    // True when a handler ran.
    bool emit(const Widget* source) { return emitValue(source, nullptr); }

protected:
    struct Handler {
        std::uint64_t id = 0;
        bool connected = true;
        bool typed = false;
        std::function<void(const void*)> call;
    };

    std::uint64_t addHandler(std::function<void(const void*)> call, bool typed = false);
    bool emitValue(const Widget* source, const void* value);

private:
    String m_name;
    bool m_enabled = true;
    std::vector<std::shared_ptr<Handler>> m_handlers;
};

// A signal carrying a value. A handler takes the bound arguments and then either nothing or
// const T& (chosen at compile time).
template <typename T> class SignalTyped : public Signal {
public:
    using Signal::Signal;

    template <typename Func, typename... Args> std::uint64_t connect(Func&& handler, Args&&... args) {
        using F = std::decay_t<Func>;
        if constexpr (std::is_invocable_v<F&, std::decay_t<Args>&..., const T&>) {
            return addHandler([f = std::forward<Func>(handler), ... a = std::forward<Args>(args)](
                                  const void* value) mutable { std::invoke(f, a..., *static_cast<const T*>(value)); },
                              true);
        } else {
            static_assert(std::is_invocable_v<F&, std::decay_t<Args>&...>,
                          "the handler must take the bound arguments, then nothing or the signal's value");
            return Signal::connect(std::forward<Func>(handler), std::forward<Args>(args)...);
        }
    }

    bool emit(const Widget* source, const T& value) { return emitValue(source, &value); }
};

using SignalInt = SignalTyped<int>;
using SignalUInt = SignalTyped<unsigned int>;
using SignalBool = SignalTyped<bool>;
using SignalFloat = SignalTyped<float>;
using SignalString = SignalTyped<String>;
using SignalVector2f = SignalTyped<Vector2f>;
} // namespace gui
