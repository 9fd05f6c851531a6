#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Pictures the service draws or stores: the synthetic street map, the seeded product photos, checked
// uploads and thumbnails. Every function returns PNG bytes and is safe to call from any thread.
namespace pictures {

// Size limits of drawn and scaled images.
constexpr int kMapMin = 16;
constexpr int kMapMax = 2048;
constexpr int kLevelMin = 1;
constexpr int kLevelMax = 10;
constexpr int kThumbMin = 16;
constexpr int kThumbMax = 1024;
constexpr int kPhotoMaxSide = 1600;

// A map of exactly w × h pixels centred on (lat, lng) at the given level.
QByteArray map(double lat, double lng, int w, int h, int level);

// A product picture drawn from its name (used for the seeded catalogue).
QByteArray productPhoto(const QString &name, int variant);

// The upload re-encoded as PNG (at most kPhotoMaxSide on its longer side); none when it is no image.
std::optional<QByteArray> checkedPhoto(const QByteArray &data);

// The stored PNG scaled to the given width, keeping its proportions.
std::optional<QByteArray> thumbnail(const QByteArray &png, int width);

} // namespace pictures
