#pragma once

#include <algorithm>
#include <cmath>

// The synthetic street map's geometry, fixed in world pixels of map level 3 (Web Mercator with a
// world width of 32,617,000 px at level 3, halving per level up; about one metre per pixel in Seoul).
// Roads lie at fixed world positions, so a point placed on a map image by the same scale lands where
// the picture puts it, whatever the image's centre or size.
namespace mapgrid {

constexpr double kWorldWidthL3 = 32617000.0;

// World pixels of level 3 that one image pixel spans at `level`.
inline double unitsPerPixel(int level) { return std::pow(2.0, level - 3); }
// World width at `level`, in that level's pixels.
inline double worldWidth(int level) { return kWorldWidthL3 / unitsPerPixel(level); }

// Position of a longitude and a latitude in level-3 world pixels.
inline double worldX(double lng) { return (lng + 180.0) / 360.0 * kWorldWidthL3; }
inline double worldY(double lat) {
    const double s = std::clamp(std::sin(lat * M_PI / 180.0), -0.9999, 0.9999);
    return (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * kWorldWidthL3;
}

// Straight roads run north-south at x = k * spacing and east-west at y = k * spacing.
constexpr double kStreetSpacing = 90;     // lanes between blocks
constexpr double kMainSpacing = 450;      // every fifth street is a main road
constexpr double kArterialSpacing = 1800; // every fourth main road is an arterial
constexpr double kStreetWidth = 7;
constexpr double kMainWidth = 14;
constexpr double kArterialWidth = 26;
// Diagonal avenues: x + y = k * kDiagonalSpacing and x - y = k * kDiagonalSpacing + kDiagonalShift.
constexpr double kDiagonalSpacing = 5400;
constexpr double kDiagonalShift = 2700;
constexpr double kDiagonalWidth = 20;
// A river winding east-west: centre y = riverY(x), width kRiverWidth; arterials cross it on bridges.
constexpr double kRiverWidth = 520;
inline double riverY(double x) { return worldY(37.5390) + 380.0 * std::sin(x * 2 * M_PI / 9000.0); }
// Parks fill some blocks of the main-road grid.
inline bool isPark(long long col, long long row) {
    unsigned long long h =
        static_cast<unsigned long long>(col) * 73856093ULL ^ static_cast<unsigned long long>(row) * 19349663ULL;
    h ^= h >> 13;
    return h % 11 == 0;
}

// Colours (ARGB).
constexpr unsigned kGround = 0xFFF1EFE8;
constexpr unsigned kPark = 0xFFCDE6C0;
constexpr unsigned kWater = 0xFFA9CBEA;
constexpr unsigned kStreet = 0xFFFFFFFF;
constexpr unsigned kMainRoad = 0xFFFFF3C4;
constexpr unsigned kArterial = 0xFFFFD978;
constexpr unsigned kRoadEdge = 0xFFD9CFB4;

} // namespace mapgrid
