#include "NetImage.h"

#include "theme/Theme.h"
#include "widgets/ImageLoader.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

NetImage::NetImage(QSize size, int radius, Icon placeholder, QWidget *parent)
    : QWidget(parent), _size(size), _radius(radius), _placeholder(placeholder) {
    setFixedSize(size);
}

void NetImage::setUrl(const QString &url, int decodeWidth) {
    if (url == _url && _ticket && !_fromFile)
        return;
    _fromFile = false;
    _file = QImage();
    _url = url;
    _ticket.reset();
    if (!url.isEmpty()) {
        _ticket = ImageLoader::i().get(QUrl(url), decodeWidth);
        connect(_ticket.get(), &ImageTicket::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

void NetImage::setFile(const QString &path, int decodeWidth) {
    _ticket.reset();
    _url = path;
    _fromFile = true;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (const QSize full = reader.size(); full.isValid() && full.width() > decodeWidth)
        reader.setScaledSize(full.scaled(decodeWidth, full.height() * decodeWidth / full.width(), Qt::KeepAspectRatio));
    _file = reader.read();
    update();
}

const QImage *NetImage::_picture() const {
    if (_fromFile)
        return _file.isNull() ? nullptr : &_file;
    return _ticket && _ticket->state() == ImageTicket::State::loaded ? &_ticket->image() : nullptr;
}

bool NetImage::showsPicture() const { return _picture() != nullptr; }

bool NetImage::showsPlaceholder() const {
    if (_fromFile)
        return _file.isNull();
    return !_ticket || _ticket->state() == ImageTicket::State::failed;
}

void NetImage::paintEvent(QPaintEvent *) {
    const auto &st = Rada::theme().netImage;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.fillPath(box, st.ground);
    if (showsPicture()) {
        const QImage &image = *_picture();
        const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.setClipPath(box);
        p.drawImage(target, image);
        return;
    }
    if (showsPlaceholder()) {
        const int side = qMin(width(), height()) * 2 / 5;
        p.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
                     icons::pixmap(_placeholder, side, st.icon, devicePixelRatioF()));
    }
}
