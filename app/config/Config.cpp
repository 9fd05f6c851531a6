/*
 * Hands out the names and addresses compiled in through the TOLVANE_ macros. The API address is
 * checked during compilation by constexpr functions, so a refused one never becomes a program. At
 * run time `apiBaseUrl` prefers the test address over the built-in one.
 */
#include "Config.h"

#include "config/BuildConfig.h"

#include <string_view>

namespace config {

QString productName() { return QStringLiteral(TOLVANE_PRODUCT_NAME); }
QString appName() { return QStringLiteral(TOLVANE_APP_NAME); }

namespace {

// The same rule as the build's check (cmake/ApiBaseUrl.cmake), for the address compiled in: HTTPS,
// or plain HTTP to this machine only.
constexpr bool digitsAndDots(std::string_view s) {
    // Letters are refused because a remote host name may also begin with "127.": "127.a.b.c" has
    // three dots but fails at "a".
    int dots = 0;
    for (char c : s) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

constexpr bool safeBuiltIn(std::string_view url) {
    constexpr std::string_view https = "https://", http = "http://";
    if (url.starts_with(https))
        return url.size() > https.size() && url[https.size()] != '/';
    if (!url.starts_with(http))
        return false;
    std::string_view rest = url.substr(http.size());
    std::string_view host = rest;
    // The IPv6 address holds colons itself, so it is matched whole before the search for a port or
    // path. With rest "localhost:8080/x", the host is "localhost" and `after` is ":8080/x".
    if (rest.starts_with("[::1]"))
        host = rest.substr(0, 5);
    else if (const auto end = rest.find_first_of(":/"); end != std::string_view::npos)
        host = rest.substr(0, end);
    const std::string_view after = rest.substr(host.size());
    if (!after.empty() && after[0] != ':' && after[0] != '/')
        return false;
    return host == "localhost" || host == "[::1]" || (host.starts_with("127.") && digitsAndDots(host));
}

static_assert(safeBuiltIn(TOLVANE_API_BASE_URL),
              "TOLVANE_API_BASE_URL must be https://, or http:// to 127.0.0.1, localhost or [::1]");

QString &testBase() {
    static QString base;
    return base;
}
} // namespace

QString apiBaseUrl() {
    const QString &t = testBase();
    // An empty test address means the built-in one, so setting an empty text undoes the override.
    return t.isEmpty() ? QStringLiteral(TOLVANE_API_BASE_URL) : t;
}

QString mapUrl() { return QStringLiteral(TOLVANE_MAP_URL); }

void setApiBaseUrlForTesting(const QString &url) { testBase() = url; }

} // namespace config
