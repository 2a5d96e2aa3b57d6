#pragma once

// Bounds on what input from outside (a reply, a request body, a save) may make a program hold. The client and the
// server take them from here, so neither holds what the other would refuse.

#include <cstddef>

// The most stacks one inventory may hold: the most a request body may carry, so the largest the game can hold.
inline constexpr std::size_t kMaxInventoryStacks = 1000;

// The most bytes a land save may inflate to: the server refuses a larger save, the client a land reply holding one.
inline constexpr std::size_t kMaxSaveBytes = 64ull * 1024 * 1024;

// The largest request body the game server reads on a route (it answers 413 above it), but the land save's.
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;
// The largest body of the land save's request: the land's coordinates and Base64 of the gzip save.
inline constexpr std::size_t kMaxSaveRequestBody = 32ull * 1024 * 1024;
