#pragma once

#include "Auth.h"
#include "Faults.h"
#include "ServiceConfig.h"
#include "Store.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <random>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// What the endpoints share.
struct Service {
    Service(Store &store, Auth &auth, Faults &faults, const ServiceConfig &config)
        : store(store), auth(auth), faults(faults), config(config), rng(std::random_device{}()) {}

    Store &store;
    Auth &auth;
    Faults &faults;
    const ServiceConfig &config;

    std::mutex rngMutex;
    std::mt19937 rng;

    // New-order watch requests answered so far (for tests: GET /admin/polls).
    std::atomic<std::int64_t> watchPolls{0};

    // Scaled photos, by "name|width" (stored photos never change under a name).
    std::mutex thumbMutex;
    std::map<QString, QByteArray> thumbs;
};

namespace routes {

// Registers every endpoint, the fault hook and the error answers on the server.
void install(httplib::Server &server, Service &service);

// A handler of the mart's own API: runs only with a valid session, else answers 401.
using AuthedHandler = std::function<void(const httplib::Request &, httplib::Response &, const Auth::Session &)>;
std::function<void(const httplib::Request &, httplib::Response &)> authed(Service &service, AuthedHandler handler);

void addMart(httplib::Server &server, Service &service);
void addOrders(httplib::Server &server, Service &service);
void addProducts(httplib::Server &server, Service &service);
void addAdmin(httplib::Server &server, Service &service);

} // namespace routes
