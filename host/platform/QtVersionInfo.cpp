/*
 * Gives the version set on the application, or the built-in one while none is set.
 */
#include "QtVersionInfo.h"

#include <QCoreApplication>

QString QtVersionInfo::version() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral(TOLVANE_VERSION) : v;
}

QString QtVersionInfo::buildNumber() { return QStringLiteral(TOLVANE_BUILD_NUMBER); }
