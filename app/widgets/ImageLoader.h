#pragma once
// Pictures from the network (thumbnails of order lines and products, map images). One network
// access manager with a disk cache in the app's cache folder, and decoded images kept in memory by
// address and width while a viewer holds them, and a while after within a budget. An image is decoded at the width it
// is shown at (`QImageReader::setScaledSize`), never larger than it is. Several viewers of the same address share one
// request, and an image can be loaded ahead of its showing (`warm`). A viewer holds a ticket that says loading, loaded
// or failed and tells each change. Nothing waits: a stalled server leaves a ticket loading until the transfer limit
// fails it, and the UI thread goes on.

#include "AppExport.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class APP_EXPORT ImageTicket final : public QObject {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    State state() const { return _state; }
    const QImage &image() const { return _image; }
    QUrl url() const { return _url; }
    int width() const { return _width; }

Q_SIGNALS:
    void changed();

private:
    friend class ImageLoader;
    ImageTicket(const QUrl &url, int width) : _url(url), _width(width) {}
    void _set(State state, const QImage &image = {});

    QUrl _url;
    int _width;
    State _state = State::loading;
    QImage _image;
};

class APP_EXPORT ImageLoader final : public QObject {
    Q_OBJECT
public:
    static ImageLoader &i();
    // Tests may make their own loader (with a disk cache in their own folder, or none).
    explicit ImageLoader(const QString &diskCacheDir, QObject *parent = nullptr);
    ~ImageLoader() override;

    // The image at `url` decoded `width` pixels wide (or narrower when the picture is): a ticket
    // shared by every viewer of that address and width. An empty or unusable address fails at once.
    std::shared_ptr<ImageTicket> get(const QUrl &url, int width);
    // Loads ahead of use; the decoded image waits in memory for its viewer.
    void warm(const QUrl &url, int width);

    // How long a transfer may stall before the image fails.
    int transferLimitMs = 30000;
    // Requests sent so far (for tests and benchmarks).
    int requestsSent() const { return _sent; }
    QNetworkAccessManager *network() const { return _network; }

private:
    struct Pending {
        QPointer<QNetworkReply> reply;
        QList<int> widths;
    };
    static QString _key(const QUrl &url, int width);
    void _fetch(const QUrl &url, int width);
    void _finished(QNetworkReply *reply);
    void _deliver(const QUrl &url, int width, const QImage &image, bool ok);

    QNetworkAccessManager *_network = nullptr;
    // Decoded pictures that no viewer holds any more, kept for the next viewer (cost: kibibytes):
    // thumbnails, which come back as a list scrolls, in a budget of their own; larger pictures (maps,
    // one per order, rarely seen again) only the last few, so a day of orders does not fill memory
    // with maps (their bytes stay in the disk cache).
    static constexpr qsizetype smallBudgetKiB = 24 * 1024;
    static constexpr qsizetype largeBudgetKiB = 1024;
    static constexpr qsizetype largeFromKiB = 64;
    const QImage *_kept(const QString &key);
    QCache<QString, QImage> _decoded;
    QCache<QString, QImage> _decodedLarge;
    QHash<QString, std::weak_ptr<ImageTicket>> _tickets; // by address and width
    QHash<QUrl, Pending> _pending;                       // one request per address
    int _sent = 0;
};
