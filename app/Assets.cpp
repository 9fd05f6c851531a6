/*
 * Turns an asset's name into a checked Qt resource path, and decodes PNG assets from that path
 * into a QImage through libpng's simplified API. A name without a file behind it throws, while a
 * file that cannot be opened or decoded gives a null image.
 */
#include "Assets.h"

#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>

#include <png.h>

namespace assets {

QString resourcePath(const QString &asset) {
    QString name = asset;
    if (name.startsWith(QLatin1String("assets/")))
        name.remove(0, 7);
    const QString path = QStringLiteral(":/") + name;
    // ".." is refused only as a whole path segment: "images/../x.png" fails, "a..b.png" does not.
    if (name.isEmpty() || name.startsWith(u'/') || name.split(u'/').contains(QStringLiteral("..")) ||
        !QFileInfo(path).isFile())
        throw platform::ServiceFailure(QStringLiteral("no asset ") + asset);
    return path;
}

QImage png(const QString &asset) {
    QFile file(resourcePath(asset));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    // Straight (not premultiplied) alpha in the byte order of QImage::Format_ARGB32, as Qt's own
    // reader gives it.
    image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage out(int(image.width), int(image.height), QImage::Format_ARGB32);
    // libpng frees its state itself once the final read has run; the call in this branch covers an
    // image that could not be allocated, where that read never starts.
    if (out.isNull() || !png_image_finish_read(&image, nullptr, out.bits(), png_int_32(out.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

} // namespace assets
