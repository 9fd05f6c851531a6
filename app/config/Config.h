#pragma once
// Build-time settings: the API base URL and the map service's web address.

#include "CoreExport.h"

#include <QString>

namespace config {

// The scheme and host of the delivery service's API; every path is appended to it. It carries the
// session token, so it is HTTPS, or plain HTTP only to this machine (the demo service): the build
// refuses anything else, and so does this library's compilation.
CORE_EXPORT QString apiBaseUrl();
// The map service's web address used for route links.
CORE_EXPORT QString mapUrl();

// Tests only: point the client at a server of their own. The program never calls it.
CORE_EXPORT void setApiBaseUrlForTesting(const QString &url);

} // namespace config
