#include "Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace fonts {

namespace {
QString registerOnce() {
    // Registered by path, a font file is mapped and only the pages of the glyphs drawn are read (a
    // font handed over as bytes is read whole when it is registered).
    const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TOLVANE_FONTS_FROM_BIN)));
    int registered = 0;
    for (const char *weight : {"Regular", "SemiBold", "Bold", "ExtraBold", "Black"}) {
        const QString file = folder.filePath(QStringLiteral("Pretendard-%1.otf").arg(QLatin1String(weight)));
        if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
            ++registered;
    }
    const QString family = registered > 0 ? pretendard : fallback;
    // Without its files, the system's Korean face stands in wherever "Pretendard" is asked for. Not
    // with them: a stand-in named for a family makes Qt look for the faces behind it whenever a font
    // of that family is made, though the family has every glyph the screens show.
    if (registered == 0)
        QFont::insertSubstitution(pretendard, fallback);
    // The default font too: a widget that measures text in it (a scroll area's size hint, Qt's own
    // menus) would otherwise load the system's default face beside ours.
    QFont base = QGuiApplication::font();
    base.setFamily(family);
    QGuiApplication::setFont(base);
    return family;
}
} // namespace

QString registerFonts() {
    static const QString family = registerOnce();
    return family;
}

} // namespace fonts
