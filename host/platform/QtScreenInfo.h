#pragma once
// Screen information: every screen with its whole and its visible area, and the mouse pointer.

#include "platform/Platform.h"

class QtScreenInfo final : public platform::ScreenInfo {
public:
    QList<platform::ScreenArea> screens() override;
    QPoint cursor() override;
};
