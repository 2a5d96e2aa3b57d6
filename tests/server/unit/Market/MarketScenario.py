#!/usr/bin/env python3
"""Trades between two accounts on a real local server, driven with curl.

Usage: MarketScenario.py QM_SERVER_BINARY MAKE_CERTS_SCRIPT
Starts a fresh server on free loopback ports in a temporary folder and stops it at the end.
"""
import json
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from collections import deque

BIN, MAKE_CERTS = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="qm-market-scenario-")
server = None


def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    raise SystemExit(1)


def check(cond, msg):
    if not cond:
        fail(msg)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def run(*args):
    return subprocess.run([BIN, *args], check=True, capture_output=True, text=True, timeout=120).stdout


try:
    run("init", "--data", work)
    subprocess.run([MAKE_CERTS, work, "localhost"], check=True, capture_output=True, timeout=120)
    cfg_file = os.path.join(work, "config.json")
    cfg = json.load(open(cfg_file))
    offset_file = os.path.join(work, "offset")
    open(offset_file, "w").write("0\n")
    cfg.update({"game_port": 0, "auth_port": 0, "pbkdf2_iterations": 1000, "clock_offset_file": offset_file})
    cfg["world"] = {"seed": 11, "radius": 6}
    json.dump(cfg, open(cfg_file, "w"))
    os.chmod(cfg_file, 0o600)
    passwords = {}
    for email, pseudo in (("a@example.org", "Anna"), ("b@example.org", "Boris")):
        out = run("user", "add", "--config", cfg_file, "--email", email, "--pseudo", pseudo, "--generate-password")
        passwords[email] = re.search(r"Password: (\S+)", out).group(1)
    server = subprocess.Popen([BIN, "serve", "--config", cfg_file], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    ports_file = os.path.join(work, "ports.json")
    for _ in range(100):
        if os.path.exists(ports_file) and os.path.getsize(ports_file) > 0:
            break
        time.sleep(0.1)
    ports = json.load(open(ports_file))
    ca = os.path.join(work, "ca.pem")

    def post(port, route, body=None, token=None):
        cmd = ["curl", "-s", "--max-time", "20", "--cacert", ca, "-X", "POST", "-w", "\n%{http_code}",
               f"https://localhost:{port}{route}"]
        if token:
            cmd += ["-H", "Authorization: Bearer " + token]
        if body is not None:
            cmd += ["-H", "Content-Type: application/json", "--data-binary", json.dumps(body)]
        else:
            cmd += ["-H", "Content-Length: 0"]  # curl's bare POST sends no length at all
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=30).stdout
        text, status = out.rsplit("\n", 1)
        check(status == "200", f"{route}: status {status} {text}")
        return json.loads(text) if text else None

    def game(route, body=None, token=None):
        return post(ports["game"], route, body, token)

    tokens = {e: post(ports["auth"], "/qm/sign_in", {"email": e, "password": p})["jwt"] for e, p in passwords.items()}
    A, B = tokens["a@example.org"], tokens["b@example.org"]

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
    open(offset_file, "w").write(str(j["time_end"]["us"] - road["server_time"]["us"] + 1000000) + "\n")
    road = game("/world_map/get_on_the_road_vehicles", None, B)
    check(not [v for v in road["vehicles"] if v["owner_pseudo"] == "Boris"], "the journey ends")
    print("market scenario: ok")
finally:
    if server:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()
    shutil.rmtree(work, ignore_errors=True)
