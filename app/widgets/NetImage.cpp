/*
 * Draws one picture, cropped into a rounded box, from either of two sources: a loader ticket
 * (setUrl) or an image decoded by a pool task (setFile). Taking a new picture drops what the other
 * source left, and _fromFile tells the queries which source counts. Both sources end in update(),
 * and paintEvent then asks what there is to draw.
 */
#include "NetImage.h"

#include "theme/Theme.h"
#include "widgets/Cover.h"
#include "widgets/ImageLoader.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QThreadPool>

#include <memory>

NetImage::NetImage(QSize size, int radius, Icon placeholder, QWidget *parent)
    : QWidget(parent), _size(size), _radius(radius), _placeholder(placeholder) {
    setFixedSize(size);
}

namespace {

// Reads the picture at `path` at most `width` pixels wide (on a thread of the pool).
QImage decodeFile(const QString &path, int width) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A 4000 x 3000 photo for width 400 is read at 400 x 300. The product is taken in 64 bits so
    // that it does not overflow, and a 5000 x 5 strip, whose height would round down to 0, keeps
    // 1.
    if (const QSize full = reader.size(); full.isValid() && full.width() > width)
        reader.setScaledSize(QSize(width, qMax(1, int(qint64(full.height()) * width / full.width()))));
    return reader.read();
}

} // namespace

void NetImage::_stopDecoding() {
    if (!_decoding)
        return;
    // Its answer, when it comes, goes nowhere: the watcher is gone.
    _decoding->disconnect(this);
    // Deferred, as this also runs inside the watcher's own finished signal, where the sender must
    // not be deleted at once.
    _decoding->deleteLater();
    _decoding = nullptr;
}

void NetImage::setUrl(const QString &url, int decodeWidth) {
    if (url == _url && _ticket && !_fromFile)
        return;
    _stopDecoding();
    _fromFile = false;
    _file = QImage();
    _url = url;
    _ticket.reset();
    if (!url.isEmpty()) {
        _ticket = ImageLoader::i().get(QUrl(url), decodeWidth);
        connect(_ticket.get(), &ImageTicket::changed, this, qOverload<>(&QWidget::update));
    }
    // The ticket may come back already loaded or failed, with no change left to signal, so the box
    // is repainted here too.
    update();
}

void NetImage::setFile(const QString &path, int decodeWidth) {
    _stopDecoding();
    _ticket.reset();
    _url = path;
    _fromFile = true;
    _file = QImage();
    // The one piece of work off the UI thread: a task of the shared pool decodes the file, and the
    // watcher (deleted with the box, or when another picture is asked for) brings the picture back.
    auto promise = std::make_shared<QPromise<QImage>>();
    _decoding = new QFutureWatcher<QImage>(this);
    connect(_decoding, &QFutureWatcherBase::finished, this, [this, watcher = _decoding] {
        if (watcher != _decoding)
            return;
        const QFuture<QImage> done = watcher->future();
        _file = done.resultCount() > 0 ? done.result() : QImage();
        _stopDecoding();
        update();
    });
    _decoding->setFuture(promise->future());
    promise->start();
    // The task holds copies and the shared promise, not the box, which may be gone before the
    // decode ends. QPromise cannot be copied, hence the shared pointer.
    QThreadPool::globalInstance()->start([promise, path, decodeWidth] {
        promise->addResult(decodeFile(path, decodeWidth));
        promise->finish();
    });
    update();
}

QSize NetImage::pictureSize() const {
    const QImage *picture = _picture();
    return picture ? picture->size() : QSize();
}

const QImage *NetImage::_picture() const {
    if (_fromFile)
        return _decoding || _file.isNull() ? nullptr : &_file;
    return _ticket && _ticket->state() == ImageTicket::State::loaded ? &_ticket->image() : nullptr;
}

bool NetImage::showsPicture() const { return _picture() != nullptr; }

// Not the opposite of showsPicture: both are false while a ticket loads or a file decodes, which
// leaves the bare ground.
bool NetImage::showsPlaceholder() const {
    if (_fromFile)
        return !_decoding && _file.isNull();
    return !_ticket || _ticket->state() == ImageTicket::State::failed;
}

void NetImage::paintEvent(QPaintEvent *) {
    const auto &st = theme::current().netImage;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.fillPath(box, st.ground);
    if (showsPicture()) {
        p.setClipPath(box);
        paintCover(p, QRectF(rect()), *_picture());
        return;
    }
    if (showsPlaceholder()) {
        // Two fifths of the shorter side: a 56 x 56 box gets a 22 pixel icon, 17 pixels from the
        // left and top.
        const int side = qMin(width(), height()) * 2 / 5;
        p.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
                     icons::pixmap(_placeholder, side, st.icon, devicePixelRatioF()));
    }
}
