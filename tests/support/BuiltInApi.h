#pragma once
// Whole-program tests run the real program, which talks to the API address it was built with: the
// demo service started by the test must listen there. Header-only.

#include <QString>
#include <QTcpSocket>
#include <QUrl>

namespace builtInApi {

// The port of the built-in API address when a demo service of the test's may take it; otherwise 0
// and `why` says why not (the program is built for another address, or something listens there).
inline int freePort(QString *why) {
    const QUrl api(QStringLiteral(TOLVANE_API_BASE_URL));
    if (api.scheme() != u"http" || (api.host() != u"127.0.0.1" && api.host() != u"localhost") || api.port() <= 0) {
        *why = QStringLiteral("the program is built for the API at %1, not for a demo service on this machine")
                   .arg(api.toString());
        return 0;
    }
    // Something listening answers a connection; connections of an earlier run waiting out their
    // close (TIME_WAIT) do not keep the service from binding the port.
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(api.port()));
    if (probe.waitForConnected(1000)) {
        *why = QStringLiteral("127.0.0.1:%1 is taken (a demo service or the app's own is running); "
                              "the whole-program test needs that port")
                   .arg(api.port());
        return 0;
    }
    return api.port();
}

} // namespace builtInApi
