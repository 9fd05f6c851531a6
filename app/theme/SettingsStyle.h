#pragma once
// Styles of the settings screen: the headings and white cards of its one scrolling page, the rows
// (label with a grey hint, and a switch, a slider, pills or a number field on the right), the
// read-only lines of the mart's card, and the red sign-out button.

#include "theme/Controls.h"

#include <QString>

namespace theme {

struct SettingsStyle {
    QColor ground;
    int pageWidth = 720; // the page's column, centred in a wider pane
    QMargins pagePadding{24, 8, 24, 32};
    QFont headFont;
    QColor head;
    int headTop = 22; // space above a heading
    int headGap = 10; // between a heading and its card
    CardStyle card;   // radius 14; its rows bring their own padding, dividers between them
    QMargins rowPadding{20, 16, 20, 16};
    int rowGap = 16; // between the label and the control
    int hintGap = 3; // between a label and its hint
    QFont labelFont; // bold
    QColor label;
    QFont hintFont;
    QColor hint; // grey
    int sliderWidth = 260;
    QString sliderSheet; // the volume slider's look (a style sheet of the theme)
    QFont percentFont;
    QColor percent;
    int percentWidth = 52;
    ChipStyle pill; // ring counts and extra minutes
    NumberFieldStyle number;
    ButtonStyle testButton; // "소리", "말": outlined
    QFont infoLabelFont;
    QColor infoLabel;
    int infoLabelWidth = 64;
    QFont infoValueFont;
    QColor infoValue;
    int infoGap = 10; // between the lines of the mart's card
    QFont noteFont;
    QColor note;              // grey
    ButtonStyle logoutButton; // outlined, red
    QFont savingFont;
    QColor saving;
    int logoutTop = 28;
};

} // namespace theme
