#pragma once
// Starting the program with the computer. On Linux and other freedesktop systems an autostart entry
// ($XDG_CONFIG_HOME/autostart/tolvane.desktop, ~/.config when that is unset) that the desktop runs
// at sign-in; on macOS a launch agent (~/Library/LaunchAgents/com.pindumart.tolvane.plist) run at
// load; on Windows the user's Run key. The state is read from that place each time, so an entry
// removed by hand reads as off.

#include "CoreExport.h"

#include <QString>

namespace autostart {

// Where the entry lives on this system.
CORE_EXPORT QString entryPath();
// The program the entry starts: this program's executable.
CORE_EXPORT QString program();
// The entry is there (and not hidden).
CORE_EXPORT bool enabled();
// Writes or removes the entry; false (with the reason in `why`) when that failed.
CORE_EXPORT bool setEnabled(bool on, QString *why = nullptr);
// The text of the freedesktop entry that starts `exe`.
CORE_EXPORT QString desktopEntry(const QString &exe);
// `arg` quoted for an Exec line of a desktop entry, where it needs quoting.
CORE_EXPORT QString execQuoted(const QString &arg);

} // namespace autostart
