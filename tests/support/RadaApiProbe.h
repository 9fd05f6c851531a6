#pragma once
// The tests' one way into the API client's insides (a friend of RadaApi and of its Session): a session
// set as if signed in, the keychain's retry period, the network managers to follow requests on, the
// stored copies.

#include "services/RadaApi.h"

#include <QNetworkAccessManager>
#include <QString>

class RadaApiProbe {
public:
    // The client as if signed in with `token` (empty: as if signed out). Nothing is stored or said.
    static void setToken(const QString &token) { RadaApi::i()._session._token = token; }
    static void setMartName(const QString &name) { RadaApi::i()._session._martName = name; }
    // How long a locked keychain is left before it is asked again.
    static void setKeychainRetryMs(int ms) { Session::keychainRetryMs = ms; }
    // The network manager of every request but the poll, and the poll's own (made when missing).
    static QNetworkAccessManager &network() { return RadaApi::i()._transport.network(); }
    static QNetworkAccessManager &pollNetwork() { return RadaApi::i()._transport.pollNetwork(); }
    // Whether a stored copy named `name` reads as one.
    static bool hasStoredCopy(const QString &name) { return RadaApi::i()._copies.cached(name).has_value(); }
};
