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

} // namespace fonts
