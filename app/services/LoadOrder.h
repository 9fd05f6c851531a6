#pragma once
// The loads of one screen's board, in one place: their order when they overlap, and the stored copy
// that stands in for a list the network could not bring.
//
// Loads are not serialised, so their answers may arrive in any order. Each load takes a number when
// it starts; once the successful answer of a load is shown, the answers of loads started before it
// are stale and dropped, successes and failures alike (an older list would put back what the server
// no longer holds, an older failure would hide a newer list). A failure never makes an older answer
// stale: a good list that arrives after a newer load failed is still shown.
//
// `take` runs one load through all of that: it numbers the load, waits for the request, drops what
// is stale (or arrives for a board that is gone), marks a success shown, and on network trouble lets
// the board's stored copy stand in when the board asks for one (nothing is shown yet, the copy holds
// something). The board then only shows what came:
//
//     QCoro::Task<Page> request = RadaApi::i().orders();
//     const Loaded<Page> loaded = co_await _loads.take(this, std::move(request), storedCopy);
//     if (!self)
//         co_return;
//     switch (loaded.end) { ... }   // dropped, answered, stored or failed
//
// A board whose load has a further step before its answer is shown (the settings, then the mart's
// account) takes it with `Shown::byBoard` and calls `shown(loaded.number)` once the step is done and
// the load still not `stale`.

#include "services/Failure.h"
#include "services/Log.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// What became of one load.
template <class T> struct Loaded {
    enum class End {
        dropped,  // the board is gone, or the answer is older than a success shown
        answered, // the server's answer: `value`
        stored,   // network trouble, the stored copy stands in: `value`, which arrived at `storedAt`
        failed,   // `failure`
    };
    End end = End::dropped;
    std::optional<T> value;
    QDateTime storedAt;
    std::exception_ptr failure; // failed; stored: the failure the copy stands in for
    quint64 number = 0;         // the load's number
};

// The stored copy a board offers when a load meets network trouble: the copy and when it arrived,
// or none when it does not want one (something is shown already, the copy is empty). It may throw
// (the store could not be read): the load then fails as it would without a copy.
template <class T> using StoredCopy = std::function<std::optional<QPair<QDateTime, T>>()>;

class LoadOrder {
public:
    // Who marks an answer shown: `take` as it returns it, or the board after a further step.
    enum class Shown { now, byBoard };

    // Numbers a load that starts now.
    quint64 begin() { return ++_started; }
    // The answer of load `load` is older than a success already shown.
    bool stale(quint64 load) const { return load < _shown; }
    // The successful answer of load `load` is shown.
    void shown(quint64 load) { _shown = qMax(_shown, load); }

    // One load of `board` (which holds this order): `request` awaited, then what became of it.
    template <class T> QCoro::Task<Loaded<T>> take(QObject *board, QCoro::Task<T> request, Shown mark = Shown::now) {
        // Not a coroutine: the empty copy is made here, not inside the caller's co_await expression.
        return take(board, std::move(request), StoredCopy<T>(), mark);
    }
    // The same, with the stored copy that stands in on network trouble.
    template <class T>
    QCoro::Task<Loaded<T>> take(QObject *board, QCoro::Task<T> request, std::type_identity_t<StoredCopy<T>> stored,
                                Shown mark = Shown::now) {
        // This object lives in the board: after the wait it is touched only while the board lives.
        QPointer<QObject> alive(board);
        Loaded<T> loaded;
        loaded.number = begin();
        try {
            loaded.value = co_await std::move(request);
        } catch (...) {
            loaded.failure = std::current_exception();
        }
        if (!alive || stale(loaded.number)) {
            loaded.value.reset();
            co_return loaded; // dropped
        }
        if (!loaded.failure) {
            if (mark == Shown::now)
                shown(loaded.number);
            loaded.end = Loaded<T>::End::answered;
            co_return loaded;
        }
        loaded.end = Loaded<T>::End::failed;
        if (stored && isNetworkTrouble(loaded.failure)) {
            std::optional<QPair<QDateTime, T>> copy;
            try {
                copy = stored();
            } catch (const std::exception &) {
                swallowed(lcApp(), "reading a stored copy");
            }
            if (copy) {
                loaded.end = Loaded<T>::End::stored;
                loaded.storedAt = copy->first;
                loaded.value = std::move(copy->second);
            }
        }
        co_return loaded;
    }

private:
    quint64 _started = 0;
    quint64 _shown = 0;
};
