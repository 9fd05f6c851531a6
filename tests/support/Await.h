#pragma once
// Runs a task to its end on a nested event loop, with a watchdog so that a hung test fails instead
// of hanging the run. Unlike QCoro::waitFor, a task that throws ends the loop and the exception is
// thrown again here.

#include "services/Failure.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <exception>
#include <optional>

namespace await {

namespace detail {
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
struct Nothing {};

template <class T> QCoro::Task<> drive(QCoro::Task<T> task, Outcome<T> *out, QEventLoop *loop) {
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, Outcome<Nothing> *out, QEventLoop *loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}

template <class T> void spin(Outcome<T> &out, QEventLoop &loop, int ms) {
    QTimer dog;
    dog.setSingleShot(true);
    QObject::connect(&dog, &QTimer::timeout, [ms] { qFatal("test task did not finish within %d ms", ms); });
    dog.start(ms);
    if (!out.done)
        loop.exec();
    if (out.error)
        std::rethrow_exception(out.error);
}
} // namespace detail

template <class T> T run(QCoro::Task<T> task, int ms = 30000) {
    QEventLoop loop;
    detail::Outcome<T> out;
    auto driver = detail::drive(std::move(task), &out, &loop);
    detail::spin(out, loop, ms);
    return std::move(*out.value);
}

inline void run(QCoro::Task<> task, int ms = 30000) {
    QEventLoop loop;
    detail::Outcome<detail::Nothing> out;
    auto driver = detail::driveVoid(std::move(task), &out, &loop);
    detail::spin(out, loop, ms);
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
