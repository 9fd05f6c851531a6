#pragma once
// Build-time settings: the program's names, the API base URL and the map service's web address.

#include "CoreExport.h"

#include <QString>

namespace config {

// The program's name as the owner reads it: the window's title, the notifications' sender, the
// tray, the menus ("핀두마트 사장님").
CORE_EXPORT QString productName();
// Its name on the system: the executable, the keychain service, the desktop entry and icon, the
// autostart entry, the one-program lock ("tolvane"); its sound helper is this name with "-sound".
CORE_EXPORT QString appName();

// The scheme and host of the delivery service's API; every path is appended to it. It carries the
// session token, so it is HTTPS, or plain HTTP only to this machine (the demo service): the build
// refuses anything else, and so does this library's compilation.
CORE_EXPORT QString apiBaseUrl();
// The map service's web address used for route links.
CORE_EXPORT QString mapUrl();

// Tests only: point the client at a server of their own. The program never calls it.
CORE_EXPORT void setApiBaseUrlForTesting(const QString &url);

} // namespace config
