#pragma once
// The registry of a client test program (src/client/commands/Registry.h),
// filled with the areas the program links, as the program's own start fills
// it with all of them. Each client test program defines this in its own
// TestRegistry.cpp; the fixtures call it before every test, and it fills the
// registry the first time only.

void fillTestRegistry();
