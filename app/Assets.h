#pragma once
// Where the app's assets live. The library names an asset by its place in the assets folder,
// with or without the folder's name ("sounds/new_order.wav", "assets/images/tray.png"); the UI
// library carries the assets folder as Qt resources at the root, so the resource path is ":/"
// followed by the name without a leading "assets/" (":/sounds/new_order.wav", ":/images/tray.png").
// The host's services find their assets through here, which also keeps the resources loaded.

#include "AppExport.h"

#include <QImage>
#include <QString>

namespace assets {

// The resource path of `asset`; throws platform::ServiceFailure when the app carries no such asset.
APP_EXPORT QString resourcePath(const QString &asset);

// The PNG picture `asset` (null when it cannot be read), decoded with libpng itself: Qt's image
// reader reads the description of every image plugin it has before its first picture, on the path
// to the first frame.
APP_EXPORT QImage png(const QString &asset);

} // namespace assets
