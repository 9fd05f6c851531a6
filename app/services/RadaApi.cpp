/*
 * Creates the one client on first use and repeats signals of its session, operations and transport
 * parts as its own, so that listeners need to connect to this object alone.
 */
#include "RadaApi.h"

#include <QNetworkAccessManager>

RadaApi &RadaApi::i() {
    // Never deleted, so its destructor does not run while the program's statics are torn down.
    static RadaApi *instance = new RadaApi();
    return *instance;
}

RadaApi::RadaApi() {
    // The parts' signals are said by the client, where the app and the tests listen.
    connect(&_session, &Session::sessionBegan, this, &RadaApi::sessionBegan);
    connect(&_session, &Session::sessionEnded, this, &RadaApi::sessionEnded);
    connect(&_session, &Session::restoredLate, this, &RadaApi::restoredLate);
    connect(&_session, &Session::keychainLockedChanged, this, &RadaApi::keychainLockedChanged);
    connect(&_session, &Session::signedOutByServer, this, &RadaApi::signedOutByServer);
    connect(&_operations, &ApiOperations::ordersListed, this, &RadaApi::ordersListed);
    connect(&_transport, &ApiTransport::pollNetworkMade, this, &RadaApi::pollNetworkMade);
    connect(&_transport, &ApiTransport::networkMade, this, &RadaApi::networkMade);
}
