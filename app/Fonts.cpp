#include "Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <initializer_list>

namespace fonts {

namespace {

// The faces that the sign-in screen draws (weights 400 to 500, 700 and 900), and the others.
constexpr std::initializer_list<const char *> firstFaces = {"Regular", "Bold", "Black"};
constexpr std::initializer_list<const char *> laterFaces = {"SemiBold", "ExtraBold"};

struct Registry {
    bool deferring = false;
    bool laterDone = false;
    QString family; // empty until the first faces are registered
};

Registry &registry() {
    static Registry r;
    return r;
}

int registerFiles(std::initializer_list<const char *> faces) {
    // Registered by path, a font file is mapped and only the pages of the glyphs drawn are read (a
    // font handed over as bytes is read whole when it is registered).
    const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TOLVANE_FONTS_FROM_BIN)));
    int registered = 0;
    for (const char *face : faces) {
        const QString file = folder.filePath(QStringLiteral("Pretendard-%1.otf").arg(QLatin1String(face)));
        if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
            ++registered;
    }
    return registered;
}

const QString &registerFirst() {
    Registry &r = registry();
    if (!r.family.isEmpty())
        return r.family;
    const int registered = registerFiles(firstFaces);
    r.family = registered > 0 ? pretendard : fallback;
    // Without its files, the system's Korean face stands in wherever "Pretendard" is asked for. Not
    // with them: a stand-in named for a family makes Qt look for the faces behind it whenever a font
    // of that family is made, though the family has every glyph the screens show.
    if (registered == 0)
        QFont::insertSubstitution(pretendard, fallback);
    // The default font too: a widget that measures text in it (a scroll area's size hint, Qt's own
    // menus) would otherwise load the system's default face beside ours.
    QFont base = QGuiApplication::font();
    base.setFamily(r.family);
    QGuiApplication::setFont(base);
    return r.family;
}

} // namespace

QString registerFonts() {
    const QString &family = registerFirst();
    if (!registry().deferring)
        registerLaterFaces();
    return family;
}

void deferLaterFaces() {
    if (!registry().laterDone)
        registry().deferring = true;
}

void registerLaterFaces() {
    Registry &r = registry();
    if (r.laterDone)
        return;
    r.deferring = false;
    r.laterDone = true;
    // Without the first faces the family is the stand-in's: the other weights would only make a
    // family that nothing asks for.
    if (registerFirst() == pretendard)
        registerFiles(laterFaces);
}

} // namespace fonts
