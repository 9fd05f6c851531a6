#include "OpenLink.h"

#include "platform/Platform.h"
#include "services/Log.h"

QString openLink(const QUrl &url, LinkKind kind, const QString &subject) {
    bool opened = false;
    try {
        opened = platform::urlOpener().open(url);
    } catch (const std::exception &) {
        swallowed(lcApp(), kind == LinkKind::phone ? "opening the phone link" : "opening the route");
    }
    if (opened)
        return {};
    switch (kind) {
    case LinkKind::route:
        return QStringLiteral("지도를 열 수 없어요.");
    case LinkKind::phone:
        return QStringLiteral("전화를 걸 수 없어요 · %1").arg(subject);
    }
    return {};
}
