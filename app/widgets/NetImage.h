#pragma once
// A picture from the network in a rounded box on a pale ground: the image loader's ticket drawn as it
// loads, cropped to fill the box; an icon in its place while the address is empty or the picture
// failed.

#include "AppExport.h"
#include "widgets/Icons.h"

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <memory>

class ImageTicket;

class APP_EXPORT NetImage final : public QWidget {
    Q_OBJECT
public:
    // `decodeWidth` pixels wide from the loader; `placeholder` shown for an empty or failed picture.
    NetImage(QSize size, int radius, Icon placeholder, QWidget *parent = nullptr);

    void setUrl(const QString &url, int decodeWidth);
    // Shows a picture from the disk instead, decoded `decodeWidth` pixels wide (the placeholder when
    // it cannot be read). The file is read and decoded off the UI thread (a phone's photo of many
    // megapixels takes a while); the box shows its bare ground until the picture is ready.
    void setFile(const QString &path, int decodeWidth);
    // A picture from the disk is being decoded.
    bool decoding() const { return _decoding != nullptr; }
    // The size of the picture held (as decoded), or an empty size.
    QSize pictureSize() const;
    QString url() const { return _url; }
    // The picture is shown (loaded), not the placeholder.
    bool showsPicture() const;
    bool showsPlaceholder() const;

    QSize sizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const QImage *_picture() const;
    void _stopDecoding();

    QSize _size;
    int _radius;
    Icon _placeholder;
    QString _url;
    std::shared_ptr<ImageTicket> _ticket;
    bool _fromFile = false;
    QImage _file;                                // the picture from the disk (null when it could not be read)
    QFutureWatcher<QImage> *_decoding = nullptr; // the decode of the newest file asked for
};
