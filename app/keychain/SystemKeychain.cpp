/*
 * Reads, writes and deletes one keychain entry, named by the app name and `TokenVault::key`. Each
 * method creates a job, connects its end to the caller's callback and only then starts it, so the
 * result arrives later through the event loop. The callbacks use the job and `done` but not the
 * SystemKeychain object.
 */
#include "SystemKeychain.h"

#include "config/Config.h"
#include "services/Log.h"

#include <QCoreApplication>
#include <qt6keychain/keychain.h>

namespace {

Keychain::Result resultOf(const QKeychain::Job *job) {
    switch (job->error()) {
    case QKeychain::NoError:
        return Keychain::Result::ok;
    // Kept apart from a failure, so a caller can tell an absent token from a keychain that did not
    // answer.
    case QKeychain::EntryNotFound:
        return Keychain::Result::notFound;
    default:
        return Keychain::Result::failed;
    }
}

void start(QKeychain::Job *job) {
    // The job deletes itself after `finished`, so callers must not delete it or keep the pointer.
    job->setAutoDelete(true);
    job->setKey(TokenVault::key);
    job->start();
}

} // namespace

void SystemKeychain::read(std::function<void(Result, QString)> done) {
    auto *job = new QKeychain::ReadPasswordJob(config::appName(), QCoreApplication::instance());
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done] {
        // A missing entry is an ordinary answer and is not logged. The callback must look at the
        // result before using the text.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            qCWarning(lcKeychain) << "keychain read failed:" << job->errorString();
        done(resultOf(job), job->textData());
    });
    start(job);
}

void SystemKeychain::write(const QString &token, std::function<void(Result)> done) {
    auto *job = new QKeychain::WritePasswordJob(config::appName(), QCoreApplication::instance());
    // Must be set before the start, as the job writes what it holds then.
    job->setTextData(token);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done] {
        if (job->error() != QKeychain::NoError)
            qCWarning(lcKeychain) << "keychain write failed:" << job->errorString();
        done(resultOf(job));
    });
    start(job);
}

void SystemKeychain::remove(std::function<void(Result)> done) {
    auto *job = new QKeychain::DeletePasswordJob(config::appName(), QCoreApplication::instance());
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done] {
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            qCWarning(lcKeychain) << "keychain delete failed:" << job->errorString();
        done(resultOf(job));
    });
    start(job);
}

Keychain *tolvaneNewKeychain() { return new SystemKeychain; }
