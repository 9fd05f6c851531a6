#pragma once
// The app's font family "Pretendard", files in share/tolvane/fonts beside the program's bin folder
// (the build tree holds them in the same place).

#include "AppExport.h"

#include <QString>

namespace fonts {

inline const QString pretendard = QStringLiteral("Pretendard");
inline const QString fallback = QStringLiteral("Noto Sans CJK KR");

// Registers the Pretendard weights (Regular 400, SemiBold 600, Bold 700, ExtraBold 800, Black 900)
// once from their files (when none can be, makes "Noto Sans CJK KR" stand in for "Pretendard"),
// and makes the family the application's default font. Returns the family to use: "Pretendard", or
// the fallback when none of its weights could be registered. Call it after the QApplication exists.
APP_EXPORT QString registerFonts();

// For the program's start. Until registerLaterFaces(), registerFonts() registers only the faces that
// the sign-in screen draws (Regular, which serves 400 to 500, Bold and Black): its first frame waits
// for nothing else, and fontconfig reads each font file whole when it is registered (some 4 ms on a
// slow machine). registerLaterFaces() registers SemiBold and ExtraBold; it must come before any other
// screen is built (the shell calls it) and is called once the first frame is out. Both do nothing
// once all faces are registered.
APP_EXPORT void deferLaterFaces();
APP_EXPORT void registerLaterFaces();

} // namespace fonts
