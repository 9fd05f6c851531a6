#include "OpenLink.h"

#include "platform/Platform.h"
#include "services/Log.h"

namespace {

// A web address: http or https, with a host.
bool webAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

const char *what(LinkKind kind) {
    switch (kind) {
    case LinkKind::route:
        return "opening the route";
    case LinkKind::phone:
        return "opening the phone link";
    case LinkKind::download:
        return "opening the download address";
    }
    return "opening a link";
}

} // namespace

QString openLink(const QUrl &url, LinkKind kind, const QString &subject) {
    bool opened = false;
    // Only web addresses go to the browser for a download; anything else counts as not opened.
    if (kind != LinkKind::download || webAddress(url)) {
        try {
            opened = platform::urlOpener().open(url);
        } catch (const std::exception &) {
            swallowed(lcApp(), what(kind));
        }
    }
    if (opened)
        return {};
    switch (kind) {
    case LinkKind::route:
        return QStringLiteral("지도를 열 수 없어요.");
    case LinkKind::phone:
        return QStringLiteral("전화를 걸 수 없어요 · %1").arg(subject);
    case LinkKind::download:
        return QStringLiteral("받는 곳을 열 수 없어요.");
    }
    return {};
}
