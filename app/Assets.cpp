#include "Assets.h"

#include "platform/Platform.h"

#include <QFileInfo>
#include <QImageReader>

namespace assets {

QString resourcePath(const QString &asset) {
    QString name = asset;
    if (name.startsWith(QLatin1String("assets/")))
        name.remove(0, 7);
    const QString path = QStringLiteral(":/") + name;
    if (name.isEmpty() || name.startsWith(u'/') || name.split(u'/').contains(QStringLiteral("..")) ||
        !QFileInfo(path).isFile())
        throw platform::ServiceFailure(QStringLiteral("no asset ") + asset);
    return path;
}

QImage png(const QString &asset) {
    QImageReader reader(resourcePath(asset), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace assets
