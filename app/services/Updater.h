#pragma once
// The update check: asks the server whether a newer version of this program is published and
// remembers the version that the owner chose to skip. It never fails: any trouble means no offer.

#include "CoreExport.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// An offer of a newer version. Made only by Updater::check.
struct AppUpdate {
    QString version; // as published, trimmed; never empty
    QString notes;   // what is new, trimmed; may be empty
    QString url;     // where to download it, trimmed; never empty

    bool operator==(const AppUpdate &) const = default;
};

class CORE_EXPORT Updater {
public:
    static Updater &i();

    static inline const QString skippedKey = QStringLiteral("update_skipped_version");
    static inline const QString path = QStringLiteral("/marts/app/latest?platform=macos");

    // The published version when it is newer than the running one and not skipped; else none.
    QCoro::Task<std::optional<AppUpdate>> check();
    // Remembers `version` as declined, so that check no longer offers it.
    QCoro::Task<> skip(QString version);

    // -1, 0 or 1 as `a` is lower than, equal to or higher than `b`, comparing the first four
    // dot-separated parts as numbers (the digits at the start of each part; 0 when there are none).
    // Throws VersionOverflow when a part's number does not fit a 64-bit integer.
    static int compareVersion(const QString &a, const QString &b);

    struct VersionOverflow : std::overflow_error {
        VersionOverflow() : std::overflow_error("version part beyond 64 bits") {}
    };

private:
    Updater() = default;
};
