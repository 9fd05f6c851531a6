#include "Config.h"

#include "config/BuildConfig.h"

namespace config {

namespace {
QString &testBase() {
    static QString base;
    return base;
}
} // namespace

QString apiBaseUrl() {
    const QString &t = testBase();
    return t.isEmpty() ? QStringLiteral(TOLVANE_API_BASE_URL) : t;
}

QString mapUrl() { return QStringLiteral(TOLVANE_MAP_URL); }

void setApiBaseUrlForTesting(const QString &url) { testBase() = url; }

} // namespace config
