#!/usr/bin/env python3
"""Checks the client's world-map routes written by the RouteCheck test.

Every route must step between neighbouring lands of the right kind (no Ocean for LAND, only Ocean for NAVAL),
run from its start to its goal and cost the shortest possible sum of step costs (the Euclidean length of each
step in tile coordinates, in single precision, summed in double) within 1e-6; a pair without route must have
none. Dijkstra's search here is independent of the client's A*.
"""

import heapq
import json
import math
import struct
import sys

OFFSETS = [(0, -1), (-1, 0), (-1, 1), (0, 1), (1, 0), (1, -1)]


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def step_cost(a, b):
    dx, dy = a[0] - b[0], a[1] - b[1]
    return single(math.sqrt(dx * dx + dy * dy))


def shortest(biome, start, goal, naval):
    allowed = lambda c: c in biome and (biome[c] == "Ocean") == naval
    if start == goal:
        return 0.0
    if not allowed(start) or not allowed(goal):
        return None
    best = {start: 0.0}
    frontier = [(0.0, start)]
    while frontier:
        cost, here = heapq.heappop(frontier)
        if here == goal:
            return cost
        if cost > best[here]:
            continue
        for dq, dr in OFFSETS:
            there = (here[0] + dq, here[1] + dr)
            if not allowed(there):
                continue
            new = cost + step_cost(here, there)
            if new < best.get(there, math.inf):
                best[there] = new
                heapq.heappush(frontier, (new, there))
    return None


def main(path):
    with open(path) as f:
        data = json.load(f)
    biome = {tuple(coo): kind for coo, kind in data["lands"]}
    failures = 0
    for i, route in enumerate(data["routes"]):
        start, goal = tuple(route["start"]), tuple(route["goal"])
        naval = route["base"] == "NAVAL"
        steps = [tuple(c) for c in route["path"]]
        expected = shortest(biome, start, goal, naval)
        if not steps:
            if expected is not None:
                print(f"route {i}: none given, but {start} reaches {goal} at {expected}")
                failures += 1
            continue
        if expected is None:
            print(f"route {i}: given, but {start} cannot reach {goal}")
            failures += 1
            continue
        if steps[0] != start or steps[-1] != goal:
            print(f"route {i}: does not run from {start} to {goal}")
            failures += 1
            continue
        cost = 0.0
        for a, b in zip(steps, steps[1:]):
            if (b[0] - a[0], b[1] - a[1]) not in OFFSETS or b not in biome or (biome[b] == "Ocean") != naval:
                print(f"route {i}: step {a} -> {b} is not allowed")
                failures += 1
                break
            cost += step_cost(a, b)
        else:
            if abs(cost - expected) > 1e-6:
                print(f"route {i}: costs {cost}, the shortest is {expected}")
                failures += 1
    print(f"{len(data['routes'])} routes checked, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
