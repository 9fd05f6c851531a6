#pragma once

#include <cstdint>

class Store;

// Fills an empty store with the demo mart: its profile and settings, about sixty grocery products (some
// sold out, some on sale, some with photos, one photo waiting for review), eight weeks of finished and
// cancelled orders, and a few live orders in every status. Does nothing when the store was seeded.
namespace seed {

void run(Store &store, std::int64_t now);

} // namespace seed
