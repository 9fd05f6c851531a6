/*
 * Defines the logging categories and two helpers, which both ask whether their category is enabled
 * before they build any text.
 */
#include "Log.h"

#include <QElapsedTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcApi, "tolvane.api", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWatcher, "tolvane.watcher", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "tolvane.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "tolvane.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStartup, "tolvane.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKeychain, "tolvane.keychain", QtWarningMsg)

namespace {
// Started when the core library is loaded, before main().
const QElapsedTimer sinceLoad = [] {
    QElapsedTimer t;
    t.start();
    return t;
}();
} // namespace

void startupMark(const char *what) {
    // Nanoseconds become milliseconds with one decimal: 12345678 is shown as 12.3.
    if (lcStartup().isDebugEnabled())
        qCDebug(lcStartup).noquote() << QString::number(sinceLoad.nsecsElapsed() / 1e6, 'f', 1) << "ms" << what;
}

void swallowed(const QLoggingCategory &category, const char *what) {
    if (!category.isInfoEnabled())
        return;
    QString why = QStringLiteral("unknown failure");
    // Throwing the current exception again is how its type is found. Outside a catch block, or for
    // one not derived from `std::exception`, the text stays "unknown failure".
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qCInfo(category).noquote() << what << "failed:" << why;
}
