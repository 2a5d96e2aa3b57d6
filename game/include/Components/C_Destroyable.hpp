#pragma once

// Tag of what the player may destroy: every entity whose kind is not a resource, and every belt path.
struct C_Destroyable {};
