/*
 * Loads images from the network, scaled down to the width a viewer asks for, and shares them
 * through tickets. A request is answered by a live ticket, else by the decoded images in memory,
 * else by a download that is shared by all widths of one address. When the reply ends, each
 * waiting width is decoded on its own, stored in one of two memory caches by size, and given to
 * its ticket if someone still holds it.
 */
#include "ImageLoader.h"

#include "services/Log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

#include <utility>

// State and image are both set before the signal, so a slot that reads the ticket sees them
// together.
void ImageTicket::_set(State state, const QImage &image) {
    _state = state;
    _image = image;
    Q_EMIT changed();
}

ImageLoader &ImageLoader::i() {
    static ImageLoader *loader =
        new ImageLoader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"),
                        QCoreApplication::instance());
    return *loader;
}

ImageLoader::ImageLoader(const QString &diskCacheDir, QObject *parent) : QObject(parent) {
    _network = new QNetworkAccessManager(this);
    if (!diskCacheDir.isEmpty()) {
        auto *disk = new QNetworkDiskCache(_network);
        disk->setCacheDirectory(diskCacheDir);
        disk->setMaximumCacheSize(100 * 1024 * 1024);
        _network->setCache(disk);
    }
    _decoded.setMaxCost(smallBudgetKiB);
    _decodedLarge.setMaxCost(largeBudgetKiB);
    connect(_network, &QNetworkAccessManager::finished, this, &ImageLoader::_finished);
}

ImageLoader::~ImageLoader() {
    // Abort sends `finished` at once: cut the connection first, so that nothing reaches the viewers
    // and the table is not changed while it is walked.
    disconnect(_network, nullptr, this, nullptr);
    const QHash<QUrl, Pending> pending = std::exchange(_pending, {});
    for (const Pending &p : pending)
        if (p.reply)
            p.reply->abort();
}

// The pointer belongs to a cache and may dangle after the next insert, so callers copy the image
// at once.
const QImage *ImageLoader::_kept(const QString &key) {
    if (const QImage *image = _decoded.object(key))
        return image;
    return _decodedLarge.object(key);
}

QString ImageLoader::_key(const QUrl &url, int width) {
    return QString::number(width) + QLatin1Char(' ') + url.toString(QUrl::FullyEncoded);
}

// A live ticket is returned whatever its state: a failed one is not fetched again while someone
// holds it.
std::shared_ptr<ImageTicket> ImageLoader::get(const QUrl &url, int width) {
    const QString key = _key(url, width);
    if (auto existing = _tickets.value(key).lock())
        return existing;
    // The last holder may let go inside a slot of the ticket's own signal; deleting it later keeps
    // the object alive until that call has returned.
    std::shared_ptr<ImageTicket> ticket(new ImageTicket(url, width), [](ImageTicket *t) { t->deleteLater(); });
    _tickets.insert(key, ticket);
    // Set directly, without the signal: nobody can be connected yet, so the caller has to read the
    // state of a new ticket itself.
    if (const QImage *image = _kept(key))
        ticket->_state = ImageTicket::State::loaded, ticket->_image = *image;
    else if (!url.isValid() || url.isEmpty() || width <= 0 || url.isRelative())
        ticket->_state = ImageTicket::State::failed;
    else
        _fetch(url, width);
    return ticket;
}

// Fetches without a ticket; the image only lands in the memory cache, where a later `get` finds
// it.
void ImageLoader::warm(const QUrl &url, int width) {
    if (!url.isValid() || url.isEmpty() || url.isRelative() || width <= 0 || _kept(_key(url, width)))
        return;
    _fetch(url, width);
}

void ImageLoader::_fetch(const QUrl &url, int width) {
    if (auto it = _pending.find(url); it != _pending.end()) {
        if (!it->widths.contains(width))
            it->widths << width;
        return; // one request for every viewer of the address
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(transferLimitMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    ++_sent;
    _pending.insert(url, Pending{_network->get(request), {width}});
}

void ImageLoader::_finished(QNetworkReply *reply) {
    reply->deleteLater();
    const QUrl url = reply->request().url();
    // Taken out before delivery, so a slot that asks for the same address again starts a new
    // request instead of joining a finished one.
    const Pending pending = _pending.take(url);
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray bytes = ok ? reply->readAll() : QByteArray();
    if (!ok)
        qCInfo(lcApp()).noquote() << "image" << url.toString() << "failed:" << reply->errorString();
    for (const int width : pending.widths) {
        QImage image;
        if (ok) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            // Only scales down: 4000 by 3000 at width 400 becomes 400 by 300. The product is
            // 64-bit so that it cannot overflow, and a very flat image keeps a height of at least
            // 1.
            if (full.isValid() && full.width() > width)
                reader.setScaledSize(QSize(width, qMax(1, int(qint64(full.height()) * width / full.width()))));
            image = reader.read();
        }
        _deliver(url, width, image, !image.isNull());
    }
}

void ImageLoader::_deliver(const QUrl &url, int width, const QImage &image, bool ok) {
    const QString key = _key(url, width);
    if (ok) {
        // The cost is in KiB and at least 1, so that tiny images count too: 400 by 300 at 4 bytes
        // a pixel costs 468.
        const qsizetype kib = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
        (kib <= largeFromKiB ? _decoded : _decodedLarge).insert(key, new QImage(image), kib);
    }
    if (auto ticket = _tickets.value(key).lock())
        ticket->_set(ok ? ImageTicket::State::loaded : ImageTicket::State::failed, image);
    else
        _tickets.remove(key);
}
