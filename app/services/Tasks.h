#pragma once
// The program's two rules for coroutines, each in one place.
//
// Lifetime: an object that may be gone after a co_await (a screen closed meanwhile, the watcher of a
// test) takes a QPointer to itself before its first co_await and returns at once after any co_await
// that finds it null. Screens check `stillShown(self)` (TolvaneApp.h), which also asks whether the
// screen is still in the navigation stack.
//
//     QCoro::Task<> ShellBoard::lookForUpdate() {
//         QPointer self(this);
//         const auto offer = co_await Updater::i().check();
//         if (!self)
//             co_return; // a late answer for a discarded board changes nothing
//         _update = offer;
//     }
//
// Started, not awaited: a task that nobody waits for is started with `detach`, which names it as
// such and notes its failure (tolvane.app, info level) instead of letting it vanish.
//
//     detach(Watcher::i().start(), "starting the watcher");

#include "CoreExport.h"
#include "services/Log.h"

#include <QCoroTask>

template <class T> void detach(QCoro::Task<T> task, const char *what) {
    // A coroutine without captures, its parameters by value: nothing dangles while it waits.
    [](QCoro::Task<T> running, const char *name) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            swallowed(lcApp(), name);
        }
    }(std::move(task), what);
}
