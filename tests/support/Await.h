#pragma once
// Runs a task to its end on a nested event loop, with a watchdog so that a hung test fails instead
// of hanging the run.

#include "services/Failure.h"

#include <QCoroTask>
#include <QTimer>
#include <QtGlobal>

#include <typeinfo>

namespace await {

inline QTimer *watchdog(int ms) {
    auto *t = new QTimer;
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, [ms] { qFatal("test task did not finish within %d ms", ms); });
    t->start(ms);
    return t;
}

template <class T> T run(QCoro::Task<T> task, int ms = 30000) {
    std::unique_ptr<QTimer> dog(watchdog(ms));
    return QCoro::waitFor(std::move(task));
}

inline void run(QCoro::Task<> task, int ms = 30000) {
    std::unique_ptr<QTimer> dog(watchdog(ms));
    QCoro::waitFor(std::move(task));
}

// What a failing task threw: its kind ("NoNetwork", "Refused", "BadAnswer", "Failure") and text;
// kind "none" when it did not fail.
struct Outcome {
    QString kind;
    QString text;
};

template <class T> Outcome failure(QCoro::Task<T> task, int ms = 30000) {
    try {
        run(std::move(task), ms);
        return {QStringLiteral("none"), {}};
    } catch (const NoNetwork &e) {
        return {QStringLiteral("NoNetwork"), e.text()};
    } catch (const Refused &e) {
        return {QStringLiteral("Refused"), e.text()};
    } catch (const BadAnswer &e) {
        return {QStringLiteral("BadAnswer"), e.text()};
    } catch (const Failure &e) {
        return {QStringLiteral("Failure"), e.text()};
    }
}

} // namespace await
