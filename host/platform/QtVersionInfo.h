#pragma once
// Version of this program: the application's version and the build number it was built with.

#include "platform/Platform.h"

class QtVersionInfo final : public platform::VersionInfo {
public:
    QString version() override;
    QString buildNumber() override;
};
