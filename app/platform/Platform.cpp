/*
 * Keeps the registered services in one process-wide list, searched by name; the typed accessors
 * reach it through find().
 */
#include "Platform.h"

#include <QList>
#include <utility>

namespace platform {

Service::~Service() = default;
AudioPlayer::~AudioPlayer() = default;

// Kept as UTF-8 bytes so that the pointer from what() stays valid as long as the exception.
ServiceFailure::ServiceFailure(QString what) : _what(what.toUtf8()) {}
const char *ServiceFailure::what() const noexcept { return _what.constData(); }

namespace {
struct Entry {
    QString name;
    std::shared_ptr<Service> service;
};
QList<Entry> &entries() {
    static QList<Entry> list;
    return list;
}
} // namespace

void Registry::add(const QString &name, std::shared_ptr<Service> service) {
    for (auto &e : entries())
        if (e.name == name) {
            // Replacing in place keeps the name's position in names().
            e.service = std::move(service);
            return;
        }
    entries().append({name, std::move(service)});
}

Service *Registry::find(const QString &name) {
    for (const auto &e : entries())
        if (e.name == name)
            return e.service.get();
    return nullptr;
}

QStringList Registry::names() {
    QStringList out;
    for (const auto &e : entries())
        out << e.name;
    return out;
}

void Registry::clear() { entries().clear(); }

} // namespace platform
