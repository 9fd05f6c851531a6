#include "Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace fonts {

namespace {
QString registerOnce() {
    QFont::insertSubstitution(pretendard, fallback);
    // Registered by path, a font file is mapped and only the pages of the glyphs drawn are read (a
    // font handed over as bytes is read whole when it is registered).
    const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TOLVANE_FONTS_FROM_BIN)));
    int registered = 0;
    for (const char *weight : {"Regular", "SemiBold", "Bold", "ExtraBold", "Black"}) {
        const QString file = folder.filePath(QStringLiteral("Pretendard-%1.otf").arg(QLatin1String(weight)));
        if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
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
