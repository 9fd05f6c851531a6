#pragma once
// Opens web addresses in the browser and "tel" addresses in the telephone application. Addresses
// reach it from the server (update downloads), so only http, https and tel are opened; anything
// else (a local file, another program's scheme) is refused with false, like an address that the
// system could not open.

#include "platform/Platform.h"

class QtUrlOpener final : public platform::UrlOpener {
public:
    static bool allowed(const QUrl &url);
    bool open(const QUrl &url) override;
};
