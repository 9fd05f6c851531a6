/*
 * Checks the scheme before handing an address to the desktop; http and https also need a host, tel
 * a non-empty path.
 */
#include "QtUrlOpener.h"

#include <QDesktopServices>

bool QtUrlOpener::allowed(const QUrl &url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    return scheme == u"tel" && !url.path().isEmpty();
}

bool QtUrlOpener::open(const QUrl &url) { return allowed(url) && QDesktopServices::openUrl(url); }
