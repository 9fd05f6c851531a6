#pragma once
// A current value with listeners. Setting a different value calls every listener at once (on the
// UI thread); setting an equal value calls nobody. A listener is tied to a context object and is
// dropped when that object is destroyed.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

template <class T> class Observable {
public:
    explicit Observable(T initial = T{}) : _value(std::move(initial)) {}

    const T &value() const { return _value; }
    operator const T &() const { return _value; }

    void set(T v) {
        if (v == _value)
            return;
        _value = std::move(v);
        // Listeners may add or drop listeners; call a snapshot.
        const auto snapshot = _listeners;
        for (const auto &l : snapshot)
            if (l.context)
                l.call(_value);
        std::erase_if(_listeners, [](const Listener &l) { return !l.context; });
    }

    void listen(QObject *context, std::function<void(const T &)> call) {
        std::erase_if(_listeners, [](const Listener &l) { return !l.context; });
        _listeners.push_back({QPointer<QObject>(context), std::move(call)});
    }

    void forget(QObject *context) {
        std::erase_if(_listeners, [context](const Listener &l) { return !l.context || l.context == context; });
    }

private:
    struct Listener {
        QPointer<QObject> context;
        std::function<void(const T &)> call;
    };
    T _value;
    std::vector<Listener> _listeners;
};
