#!/usr/bin/env python3
"""Trades between two accounts on a real local server, driven with curl.

Usage: MarketScenario.py QM_SERVER_BINARY CERT_DIR
Starts a fresh server on free loopback ports in a temporary folder and stops it at the end.
"""
import math
import struct
import sys
from collections import deque

from scenario import ServerProcess, check


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


with ServerProcess(sys.argv[1], sys.argv[2], {"seed": 11, "radius": 6}, "qm-market-scenario-") as srv:
    for email, pseudo in (("a@example.org", "Anna"), ("b@example.org", "Boris")):
        srv.add_user(email, pseudo)
    srv.start()
    game = srv.game
    A, B = srv.sign_in("a@example.org"), srv.sign_in("b@example.org")

    def state(token):
        st = game("/map/get_storage", None, token)["storage"]
        return game("/market/get_money", None, token)["money"], st["stacks"]

    a_land = game("/world_map/get_main_map_coo_for_user", None, A)["main_land"]
    b_land = game("/world_map/get_main_map_coo_for_user", None, B)["main_land"]

    # A puts 30 IRON_PLATE at 5.
    plate = {"item_enum": "IRON_PLATE", "meta_data": []}
    game("/market/put_on_market", {"is_sold": {"item_type_meta_data": plate, "nb": 30}, "seller_land": a_land,
                                    "unit_price": 5}, A)
    offer = game("/market/get_owned_waiting_offers", None, A)["offers"][0]
    oid = offer["id"]
    reserved = [s for s in state(A)[1] if s["status"] == {"ReservedBy": oid}]
    check(sum(s["is"]["nb"] for s in reserved) == 30, "reserved row of 30")

    # B finds it in both lists.
    listed = game("/market/get_all_offers", {"nb_requested": 100, "start_index": 0}, B)["offers"]
    check(any(o["id"] == oid for o in listed), "offer in get_all_offers")
    by_item = game("/market/get_prices_and_offers_for", {"itmd": plate, "nb_requested": 10, "start_index": 0}, B)
    check(by_item["offers"][0]["id"] == oid, "cheapest offer first")

    # A land route for the VAN, from the world map.
    lands = {tuple(l["coo"]): l["stats"]["biome"] for l in game("/world_map/get_world_map", None, B)["lands"]}
    steps = [(0, -1), (-1, 0), (-1, 1), (0, 1), (1, 0), (1, -1)]

    def route(start, goal, allowed):
        prev, todo = {start: None}, deque([start])
        while todo:
            c = todo.popleft()
            if c == goal:
                path = []
                while c is not None:
                    path.append(list(c))
                    c = prev[c]
                return path[::-1]
            for dq, dr in steps:
                n = (c[0] + dq, c[1] + dr)
                if n in lands and n not in prev and allowed(n):
                    prev[n] = c
                    todo.append(n)
        return None

    path = route(tuple(b_land), tuple(a_land), lambda c: lands[c] != "Ocean")
    check(path is not None and len(path) >= 2, "a land route between the two accounts")

    def one_way(points, ms_per_px=2000):
        s3 = math.sqrt(3.0)
        centres = [(f32(64.0 * (s3 * q + s3 / 2.0 * r)), f32(64.0 * 1.5 * r)) for q, r in points]
        dist = 0.0
        for (x0, y0), (x1, y1) in zip(centres, centres[1:]):
            dx, dy = f32(x1 - x0), f32(y1 - y0)
            dist = f32(dist + f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy)))))
        return int(f32(f32(ms_per_px / 1000.0) * dist) * 1000000)

    van = {"item_type_meta_data": {"item_enum": "VAN", "meta_data": []}, "nb": 1}

    def purchase(p, total=100, t=None):
        return {"id_offer": oid, "buyer_land": b_land, "one_way_travel_time": {"us": one_way(p) if t is None else t},
                "vehicle": van, "path": p, "amount_bought": 20, "asked_total_price": total}

    before = (state(A), state(B))
    bad = [(purchase([path[0], path[-1]] if len(path) > 2 else [path[0], [9, 9], path[-1]]),
            "No path between you and the seller for one offer"),
           (purchase(path[:-1] + [[path[-1][0] + 40, path[-1][1]]]), "No path between you and the seller for one offer"),
           (purchase(path, t=one_way(path) // 2), "Wrong travel time")]
    ocean = route(tuple(b_land), tuple(a_land), lambda c: True)
    for c in lands:
        if lands[c] == "Ocean":
            via = route(tuple(b_land), c, lambda n: True)
            back = route(c, tuple(a_land), lambda n: True)
            if via and back:
                ocean = via + back[1:]
                break
    if ocean and any(lands[tuple(c)] == "Ocean" for c in ocean):
        bad.append((purchase(ocean), "No path between you and the seller for one offer"))
    for body, error in bad:
        reply = game("/market/accept_offer", body, B)
        check(reply == {"error": error}, f"expected {error}, got {reply}")
    wrapped = game("/market/accept_offer", purchase(path, total=100 + 2 ** 32), B)
    check("new_offer" in wrapped and wrapped["new_offer"]["is_sold"]["nb"] == 30, "32-bit wrapped total")
    check((state(A), state(B)) == before, "refusals change nothing")

    # The purchase.
    money_a, money_b = before[0][0], before[1][0]
    check(game("/market/accept_offer", purchase(path), B) is None, "purchase accepted")
    check(state(A)[0] == money_a + 100 and state(B)[0] == money_b - 100, "exactly 100 moves from B to A")
    road = game("/world_map/get_on_the_road_vehicles", None, B)
    mine = [v for v in road["vehicles"] if v["owner_pseudo"] == "Boris"]
    check(len(mine) == 1, "the journey is listed")
    j = mine[0]
    # The server's own one-way time is used; this float emulation agrees within the 1 ms tolerance.
    check(abs(j["time_end"]["us"] - j["time_start"]["us"] - 2 * one_way(path)) <= 2000,
          "round trip of twice the one-way time")
    arriving = [s for s in state(B)[1] if s["status"] == {"AvailableAt": j["time_end"]}]
    got = {s["is"]["item_type_meta_data"]["item_enum"]: s["is"]["nb"] for s in arriving}
    check(got == {"IRON_PLATE": 20, "VAN": 1}, f"goods and van arrive together: {got}")
    again = game("/market/accept_offer", dict(purchase(path), amount_bought=5, asked_total_price=25), B)
    check(again == {"error": "Vehicle not available"}, "the van is on the road")
    check(game("/market/get_offer", oid, B)["is_sold"]["nb"] == 10, "the offer shows 10")

    # Once the clock passes the end of the journey, it is gone.
    srv.set_clock_offset(j["time_end"]["us"] - road["server_time"]["us"] + 1000000)
    road = game("/world_map/get_on_the_road_vehicles", None, B)
    check(not [v for v in road["vehicles"] if v["owner_pseudo"] == "Boris"], "the journey ends")
    print("market scenario: ok")
