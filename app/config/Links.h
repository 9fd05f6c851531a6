#pragma once
// Addresses and figures shared by the screens: product thumbnails, map images of a destination, the
// Kakao Map route link, the phone link, the place of a second point on a map image and the distance between two
// positions. Pure functions: no state, no failures.

#include "CoreExport.h"

#include <QPointF>
#include <QString>
#include <QUrl>

#include <optional>

namespace links {

// A real in its shortest decimal form that reads back as the same number, always with a decimal
// point and never in exponent form: 127 → "127.0", 37.5665 → "37.5665".
CORE_EXPORT QString numberText(double v);
// UTF-8, a blank as "+", all but ASCII letters, digits and - . _ ~ percent-encoded (upper-case hex).
CORE_EXPORT QString queryComponent(const QString &s);
// UTF-8, all but ASCII letters, digits and - _ . ! ~ * ' ( ) percent-encoded, a blank as %20.
CORE_EXPORT QString uriComponent(const QString &s);

// The thumbnail address of a product photo of `width` pixels. An empty source gives the empty text; a
// source that begins neither with "/uploads/" nor with "http" is appended to the API base URL as is.
CORE_EXPORT QString thumbUrl(const QString &src, int width);
// A map image of w × h pixels centred on the point at map scale `level` (1 is the closest view).
CORE_EXPORT QString orderMapUrl(double lat, double lng, int w = 1200, int h = 280, int level = 3);
// The route to a point named `name` on Kakao Map.
CORE_EXPORT QString kakaoRouteUrl(const QString &name, double lat, double lng);
// The link that calls `number` as it is written ("010-1234-5678" → "tel:01012345678"): its digits
// and plus signs only; the empty link when it has none.
CORE_EXPORT QUrl phoneUrl(const QString &number);

// Where the point lies on a map image of `level`, in pixels from the image's centre: x grows to the
// east, y to the south.
CORE_EXPORT QPointF mapOffsetPx(int level, double centreLat, double centreLng, double pointLat, double pointLng);

// The distance between two positions: "1.2km" from 1000 m on, else metres in tens ("350m").
CORE_EXPORT QString distanceFigure(double latA, double lngA, double latB, double lngB);
// "마트에서 " and the distance figure; none when any coordinate is none.
CORE_EXPORT std::optional<QString> distanceText(std::optional<double> latA, std::optional<double> lngA,
                                                std::optional<double> latB, std::optional<double> lngB);

} // namespace links
