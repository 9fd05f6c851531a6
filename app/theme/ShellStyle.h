#pragma once
// Styles of the shell: the rail with its entries and the sound tile, the top bar in its two looks
// (watching, and red while new orders cannot be watched), the update bar.

#include "theme/Controls.h"

namespace theme {

// One entry of the rail (also what a list delegate paints for a rail-like row).
struct RailItemStyle {
    int height = 48;
    int radius = 12;
    int iconSize = 22;
    int markWidth = 4; // the short green bar at the left edge of the selected entry
    int markHeight = 22;
    int indent = 18;     // from the entry's left edge to its icon
    int labelGap = 12;   // between icon and label
    int badgeInset = 12; // from the badge to the entry's right edge
    QFont font;
    QFont fontSelected;
    QColor text;         // entries not selected
    QColor textSelected; // the selected entry, and its mark
    QColor ground;       // ground of the selected entry
    QColor hover;        // ground under the pointer
};

// The sound state at the foot of the rail.
struct SoundTileStyle {
    struct Look {
        QColor foreground;
        QColor ground;
        QColor hover; // ground under the pointer
    };
    Look on;  // the sound rings
    Look off; // the sound is off: orders may be missed
    QFont font;
    QFont noteFont;
    int radius = 12;
    QMargins padding{12, 12, 12, 12};
    int iconSize = 20;
    int iconGap = 10;
    int noteGap = 2;
    int width = 150;
};

// The top bar's colours in one of its two looks.
struct TopBarLook {
    QColor ground;
    QColor main;      // mart name, figures, clock
    QColor secondary; // the tallies' labels
    QColor separator;
    QColor storeIcon;
    ButtonStyle soundOn;
    ButtonStyle soundOff;
    ButtonStyle bell;
};

struct ShellStyle {
    int railWidth = 190;
    int topBarHeight = 66;
    QMargins railPadding{12, 16, 12, 14};
    int railItemSpacing = 4;
    RailItemStyle railItem;
    SoundTileStyle soundTile;
    int railFooterGap = 12;  // between the sound tile and the divider under it
    int railDividerGap = 10; // between that divider and the key hint
    int hintIndent = 4;
    int hintIconSize = 20;
    int hintIconGap = 10;
    int versionGap = 8; // between the key hint and the version text
    QFont hintFont;
    QFont versionFont;
    QColor quiet; // key hint and version text

    QMargins topBarPadding{22, 0, 16, 0}; // also the update bar's
    int topBarSpacing = 12;
    int topBarIconSize = 26;
    int pillGap = 2;     // extra room between the mart's name and the pill
    int statPadding = 6; // on each side of a tally
    int statGap = 8;     // between a tally's label and its figure
    int clockGap = 6;    // extra room after the clock
    QFont martFont;
    QFont statLabelFont;
    QFont statValueFont;
    QFont clockFont;
    int separatorHeight = 26;
    TopBarLook watching;
    TopBarLook cantWatch;
    Tone pillCantWatch; // "새 주문을 못 받고 있어요"
    Tone pillNothing;   // "밀린 주문 없음"
    Tone pillToHandle;  // "처리할 주문 {n}"

    int updateBarHeight = 54;
    int updateIconSize = 22;
    QFont updateFont;
    QColor updateGround;
    QColor updateIcon;
};

} // namespace theme
