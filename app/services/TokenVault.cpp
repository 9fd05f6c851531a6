#include "TokenVault.h"

#include "platform/Platform.h"

#include <QCoroSignal>
#include <QCoreApplication>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

bool &enabled() {
    static bool on = true;
    return on;
}

const QString service = QStringLiteral("tolvane");

// Runs a keychain job with the time limit; true when it finished without error (a read job's text
// then lands in `text`). A job that does not finish in time is left to finish and delete itself.
QCoro::Task<bool> run(QKeychain::Job *job, QString *text = nullptr) {
    job->setAutoDelete(false);
    job->setKey(TokenVault::key);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(TokenVault::limitMs));
    if (!done) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        enabled() = false;
        co_return false;
    }
    const QKeychain::Error e = job->error();
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job); read && text)
        *text = read->textData();
    job->deleteLater();
    if (e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::AccessDenied ||
        e == QKeychain::OtherError)
        enabled() = false;
    co_return e == QKeychain::NoError;
}

} // namespace

void TokenVault::setKeychainEnabled(bool on) { enabled() = on; }
bool TokenVault::keychainEnabled() { return enabled(); }

QCoro::Task<QString> TokenVault::read() {
    if (enabled()) {
        auto *job = new QKeychain::ReadPasswordJob(service, qApp);
        QString value;
        const bool read = co_await run(job, &value);
        if (read)
            co_return value;
    }
    co_return platform::preferences().text(key).value_or(QString());
}

QCoro::Task<> TokenVault::write(QString token) {
    if (enabled()) {
        auto *job = new QKeychain::WritePasswordJob(service, qApp);
        job->setTextData(token);
        const bool written = co_await run(job);
        if (written) {
            // No copy in the clear may stay behind from a time without a keychain.
            try {
                auto &prefs = platform::preferences();
                if (prefs.text(key))
                    prefs.remove(key);
            } catch (const std::exception &) {
            }
            co_return;
        }
    }
    platform::preferences().setText(key, token);
}

QCoro::Task<> TokenVault::remove() {
    if (enabled()) {
        auto *job = new QKeychain::DeletePasswordJob(service, qApp);
        co_await run(job);
    }
    platform::preferences().remove(key);
}
