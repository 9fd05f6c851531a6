#include "Fonts.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QResource>

namespace fonts {

namespace {
QString registerOnce() {
    QFont::insertSubstitution(pretendard, fallback);
    int registered = 0;
    for (const char *weight : {"Regular", "SemiBold", "Bold", "ExtraBold", "Black"}) {
        const QResource file(QStringLiteral(":/fonts/Pretendard-%1.otf").arg(QLatin1String(weight)));
        if (!file.isValid())
            continue;
        // Uncompressed resources are handed over in place: the font stays in the library's mapped
        // pages instead of being copied to the heap.
        const QByteArray data =
            file.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(file.data()), qsizetype(file.size()))
                : file.uncompressedData();
        if (QFontDatabase::addApplicationFontFromData(data) >= 0)
            ++registered;
    }
    return registered > 0 ? pretendard : fallback;
}
} // namespace

QString registerFonts() {
    static const QString family = registerOnce();
    return family;
}

} // namespace fonts
