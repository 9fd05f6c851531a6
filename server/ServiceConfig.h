#pragma once

#include <QString>

// The service's settings, all given as command-line flags (see main.cpp and README.md).
struct ServiceConfig {
    int port = 8421;        // 0 picks a free port
    QString db;             // SQLite path or ":memory:"
    double orderEvery = 60; // mean seconds between simulated orders; 0 turns the simulator's orders off
    QString demoId = QStringLiteral("demo");
    QString demoPassword = QStringLiteral("demo1234");
    int reviewSeconds = 20;             // delay before an uploaded photo is approved
    qint64 tokenTtl = 30LL * 24 * 3600; // seconds a session token lives
    int refreshGrace = 60;              // seconds a replaced token stays valid after a refresh
    double courierSpeed = 8;            // metres per second of the simulated couriers
    int threads = 256;                  // worker threads (one per keep-alive connection)
    QString latestVersion;
    QString latestUrl;
    QString latestNotes;
    // Faults at start (also settable through POST /admin/faults).
    int latencyMs = 0;
    double fail500 = 0; // probability 0..1
    double drop = 0;    // probability 0..1
    int silentMs = 0;   // silent for this long after start
    double hang = 0;    // probability 0..1
};
