#include "Log.h"

#include <exception>

Q_LOGGING_CATEGORY(lcApi, "tolvane.api", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWatcher, "tolvane.watcher", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "tolvane.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "tolvane.app", QtWarningMsg)

void swallowed(const QLoggingCategory &category, const char *what) {
    if (!category.isInfoEnabled())
        return;
    QString why = QStringLiteral("unknown failure");
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qCInfo(category).noquote() << what << "failed:" << why;
}
