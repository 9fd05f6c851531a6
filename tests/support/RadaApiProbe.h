#pragma once
// The tests' one way into the API client's insides (a friend of RadaApi): a session set as if signed
// in, the keychain's retry period, the network managers to follow requests on, the stored copies.

#include "models/Json.h"
#include "services/RadaApi.h"

#include <QNetworkAccessManager>
#include <QString>

class RadaApiProbe {
public:
    // The client as if signed in with `token` (empty: as if signed out). Nothing is stored or said.
    static void setToken(const QString &token) { RadaApi::i()._token = token; }
    static void setMartName(const QString &name) { RadaApi::i()._martName = name; }
    // How long a locked keychain is left before it is asked again.
    static void setKeychainRetryMs(int ms) { RadaApi::keychainRetryMs = ms; }
    // The network manager of every request but the poll, and the poll's own (made when missing).
    static QNetworkAccessManager &network() { return RadaApi::i().network(); }
    static QNetworkAccessManager &pollNetwork() { return RadaApi::i().pollNetwork(); }
    // Stores `answer` as the copy for use offline named `name`, as a read of the list does.
    static void storeCopy(const QString &name, const json::Document &answer) { RadaApi::i()._cache(name, answer); }
    // Whether a stored copy named `name` reads as one.
    static bool hasStoredCopy(const QString &name) { return RadaApi::i().cached(name).has_value(); }
};
