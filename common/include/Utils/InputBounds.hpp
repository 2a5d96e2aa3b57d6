#pragma once

// Bounds on what input from outside (a reply, a request body, a save) may make a program hold. The client and the
// server take them from here, so neither holds what the other would refuse.

#include <cstddef>

// The most stacks one inventory may hold: the most a request body may carry, so the largest the game can hold.
inline constexpr std::size_t kMaxInventoryStacks = 1000;

// A storage holds more stacks than slots only after its warehouses went (no stack is deleted then): a storage reply
// lists at most its slot count plus this many stacks.
inline constexpr std::size_t kStorageStacksOverSlots = 1000;

// The market's lists in one reply: a page of offers (the most one request may ask for), a player's open offers, the
// items in public demand. Each is a tile or a row of a window.
inline constexpr std::size_t kMaxOffersPerPage = 100;
inline constexpr std::size_t kMaxOpenOffers = 100;
inline constexpr std::size_t kMaxDemandList = 100;

// The longest token the server issues or accepts: the client sends it with every request.
inline constexpr std::size_t kMaxTokenBytes = 1024;

// The rows of a leaderboard: the best ones.
inline constexpr std::size_t kMaxLeaders = 20;

// The most vehicles on the road one reply lists (the latest journeys); each is stepped and drawn every frame.
inline constexpr std::size_t kMaxVehiclesOnTheRoad = 200;

// The most bytes a land save may inflate to: the server refuses a larger save, the client a land reply holding one.
inline constexpr std::size_t kMaxSaveBytes = 64ull * 1024 * 1024;

// The largest request body the game server reads on a route (it answers 413 above it), but the land save's.
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;
// The largest body of the land save's request: the land's coordinates and Base64 of the gzip save.
inline constexpr std::size_t kMaxSaveRequestBody = 32ull * 1024 * 1024;
