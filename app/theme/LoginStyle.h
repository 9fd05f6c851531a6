#pragma once
// Styles of the sign-in screen.

#include "theme/Controls.h"

namespace theme {

struct LoginStyle {
    int columnWidth = 380;
    QMargins pagePadding{24, 32, 24, 32};
    int iconSize = 56;
    int iconGap = 18;   // under the icon
    int titleGap = 8;   // under the title
    int lineGap = 36;   // under the line, before the fields
    int fieldGap = 8;   // between the two fields
    int errorGap = 14;  // above the error text
    int buttonGap = 20; // above the button
    int noteGap = 22;   // above the note
    QFont titleFont;
    QFont lineFont;
    QFont noteFont;
    QFont errorFont;
    TextFieldStyle field; // the id and password fields: taller, bolder text
};

} // namespace theme
