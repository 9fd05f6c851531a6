#pragma once
// Opening a link for the owner, or telling why it could not be: the address goes to the platform's
// URL opener (the desktop's browser, its handler of phone links); when it is not opened the Korean
// line to show the owner comes back. An opener that fails (or none registered) counts as not opened
// and is noted in the log (tolvane.app, info level). A download address (it comes from the server)
// goes to the opener only when it is a web address: http or https, with a host.
//
//     if (const QString why = openLink(url, LinkKind::route); !why.isEmpty())
//         Q_EMIT failed(why);

#include "CoreExport.h"

#include <QString>
#include <QUrl>

// What a link opens; it words the line told when it could not be opened.
enum class LinkKind {
    route,    // the way to a place in the map service: "지도를 열 수 없어요."
    phone,    // a call to `subject`, the number as the owner sees it: "전화를 걸 수 없어요 · {subject}"
    download, // a newer version's download page, a web address only: "받는 곳을 열 수 없어요."
};

// Opens `url`: the empty text when it was opened, otherwise the line to tell the owner.
CORE_EXPORT QString openLink(const QUrl &url, LinkKind kind, const QString &subject = {});
