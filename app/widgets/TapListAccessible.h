#pragma once
// What assistive technology (a screen reader through AT-SPI) sees of a TapList: the list, one list
// item per card (named by its row's text, selected when it is the chosen card, focused when the
// keyboard is on it, pressable), and the card's parts as the item's children (check boxes with
// their state, editable texts with their value, buttons), each pressable as a tap is. The items
// and parts are made when asked for and kept until the rows change.

#include "AppExport.h"

#include <QPersistentModelIndex>

class TapList;

namespace tapListAccessible {

// Makes TapLists answer assistive technology with the interfaces above (once per run).
APP_EXPORT void install();
// The keyboard moved to the `part`-th part (an index into the list's `partsOf`) of the card of
// `index`: assistive technology is told.
APP_EXPORT void focusMoved(TapList *list, const QPersistentModelIndex &index, int part);

} // namespace tapListAccessible
