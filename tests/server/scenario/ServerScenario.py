#!/usr/bin/env python3
"""A player's first session on a real local server, driven with curl, openssl and sqlite3.

Usage: ServerScenario.py QM_SERVER_BINARY CERT_DIR
Covers TLS, sign-in and tokens, the item list, land download and save, the cloud storage, the chat,
and a kill in the middle of writes followed by a restart.
"""
import base64
import gzip
import hashlib
import hmac
import json
import os
import signal
import subprocess
import sys
import threading
import time

from scenario import ServerProcess, check


def b64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def decode_save(text):
    return json.loads(gzip.decompress(base64.b64decode(text, validate=True)))


def encode_save(doc):
    return base64.b64encode(gzip.compress(json.dumps(doc, separators=(",", ":")).encode())).decode()


def sql(db, query):
    return subprocess.run(["sqlite3", db, query], check=True, capture_output=True, text=True, timeout=60).stdout


def tls_checks(srv):
    ok = subprocess.run(["openssl", "verify", "-CAfile", srv.ca, os.path.join(srv.work, "server.pem")],
                        capture_output=True, text=True)
    check(ok.returncode == 0 and ok.stdout.strip().endswith("OK"), "openssl verify: " + ok.stdout + ok.stderr)
    for port in (srv.ports["game"], srv.ports["auth"]):
        r = subprocess.run(["openssl", "s_client", "-connect", f"localhost:{port}", "-CAfile", srv.ca,
                            "-verify_return_error", "-brief"], stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=30)
        text = r.stdout + r.stderr
        check("Verification: OK" in text, f"s_client on {port}: {text}")
        check("Protocol version: TLSv1.2" in text or "Protocol version: TLSv1.3" in text, f"protocol on {port}: {text}")
        # The client's own security level would refuse TLS 1.1 first; at level 0 the server must.
        old = subprocess.run(["openssl", "s_client", "-connect", f"localhost:{port}", "-tls1_1", "-cipher",
                              "DEFAULT@SECLEVEL=0", "-brief"], stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=30)
        check(old.returncode != 0 and "protocol version" in old.stdout + old.stderr, f"TLS 1.1 refused on {port}")
    status, _ = srv.request(srv.ports["game"], "/game/get_chat", cacert=False)
    check(status == 0, "curl without the CA fails on the certificate")


def token_checks(srv, email, token):
    header, payload, signature = token.split(".")
    secret = bytes.fromhex(srv.config["token_secret"])
    expected = hmac.new(secret, (header + "." + payload).encode(), hashlib.sha256).digest()
    check(hmac.compare_digest(expected, b64url(signature)), "HS256 signature")
    check(json.loads(b64url(header)) == {"alg": "HS256", "typ": "JWT"}, "token header")
    claims = json.loads(b64url(payload))
    check(claims["exp"] > time.time() and claims["sub"].isdigit(), f"claims {claims}")
    auth = srv.ports["auth"]
    renewed = srv.post(auth, "/qm/sign_in_with_jwt", token)
    check(renewed["user_id"] == int(claims["sub"]), "sign_in_with_jwt names the account")
    status, text = srv.request(auth, "/qm/sign_in", {"email": email, "password": "wrong password"})
    check((status, text) == (401, ""), f"a wrong password: {status} {text!r}")
    i = len(token) // 2
    tampered = token[:i] + ("b" if token[i] == "a" else "a") + token[i + 1:]
    status, text = srv.request(srv.ports["game"], "/game/get_chat", token=tampered)
    check(status == 403 and json.loads(text) == {"error": "Invalid token"}, "a tampered token gets 403")


def item_list_checks(srv, token):
    rows = srv.game("/game/get_item_types", None, token)["item_types"]
    check(len(rows) == 100, f"{len(rows)} item rows")
    cells = [r["index_texture"] for r in rows]
    check(len(set(cells)) == 100 and min(cells) >= 17 and max(cells) <= 116, "unique cells in 17..116")
    categories = {r["categorie"] for r in rows}
    check(categories == {"Raw materials", "Industry", "Logistics", "Buildings", "Vehicles", "Clothes", "Farming",
                         "Skins", "Dyes"}, f"categories {categories}")
    check(all(r["max_stack"] >= 1 for r in rows), "max_stack at least 1")
    fuels = {r["item_enum"]: r["energy"] for r in rows if "energy" in r}
    check(fuels == {"COAL": 100, "LOG": 25, "PLANK": 15, "GASOLINE": 250, "NUCLEAR_FUEL": 5000}, f"fuels {fuels}")
    base = {"item_enum", "index_texture", "max_stack", "categorie"}
    check(all(set(r) - {"energy"} == base for r in rows), "no other keys")


def land_checks(srv, token):
    land = srv.game("/world_map/get_main_map_coo_for_user", None, token)["main_land"]
    got = srv.game("/map/get_map", land, token)
    doc = decode_save(got["save"])
    check(set(doc) == {"tile_map", "entities", "belt_paths", "random_state"}, f"save keys {set(doc)}")
    tm = doc["tile_map"]
    check(len(tm["tiles"]) == tm["nb_col"] * tm["nb_row"], "one tile per cell")
    counts = json.loads(sql(srv.db_file, f"SELECT resources FROM lands WHERE q = {int(land[0])} AND r = {int(land[1])}"))
    resources = [e for e in doc["entities"] if "c_resource" in e]
    check(len(resources) == sum(counts.values()) > 0, f"{len(resources)} resources for {counts}")

    def save(d):
        return srv.game("/map/save_map", {"coo_land": land, "save": encode_save(d)}, token)

    moved = json.loads(json.dumps(doc))
    moved["entities"][0]["c_resource"]["pos"][0] += 1.0
    sent = encode_save(moved)
    before_save = time.time()
    check(srv.game("/map/save_map", raw=json.dumps({"coo_land": land, "save": sent}), token=token) is None,
          "a save with one resource moved is accepted")
    srv.set_clock_offset(10_000_000)
    frames = srv.game("/map/get_map", land, token)["nb_frame_offline"]
    # 500 frames for the ten seconds, plus one per 20 ms of real time since the save.
    late = int((time.time() - before_save) / 0.02) + 1
    check(500 <= frames <= 500 + late, f"nb_frame_offline {frames} after +10 s")
    print(f"server scenario: nb_frame_offline {frames} after +10 s")
    check(srv.game("/map/get_map", land, token)["save"] == sent, "the save comes back byte for byte")

    ground = json.loads(json.dumps(doc))
    ground["tile_map"]["tiles"][0] = "Sand" if ground["tile_map"]["tiles"][0] != "Sand" else "Grass"
    check(save(ground) == {"error": "The ground of a land can't change"}, "a changed tile is refused")
    bomb = base64.b64encode(gzip.compress(b" " * (65 << 20))).decode()
    reply = srv.game("/map/save_map", {"coo_land": land, "save": bomb}, token)
    check(reply == {"error": "Save too large"}, f"a gzip bomb: {reply}")
    check(srv.game("/map/get_map", land, token)["save"] == sent, "refused saves change nothing")



def storage_checks(srv, token):
    def storage():
        return srv.game("/map/get_storage", None, token)["storage"]

    def stack(item, n):
        return {"item_type_meta_data": {"item_enum": item, "meta_data": []}, "nb": n}

    before = storage()
    coal = sum(s["is"]["nb"] for s in before["stacks"] if s["is"]["item_type_meta_data"]["item_enum"] == "COAL")
    reply = srv.game("/map/remove_available_items_from_storage", {"inv": {"items": [stack("COAL", coal + 1)]}}, token)
    check(reply == {"error": "Item not available anymore"}, f"removing one more: {reply}")
    check(storage() == before, "the storage is unchanged")
    free = before["nb_slot"] - len(before["stacks"])
    reply = srv.game("/map/add_available_items_in_storage",
                     {"inv": {"items": [stack("STONE", 100 * (free + 1))]}}, token)
    check(reply == {"error": "Not enough space in cloud storage"}, f"one stack too many: {reply}")
    check(storage() == before, "the storage is unchanged")


def chat_checks(srv, a, b):
    srv.game("/game/post_chat_message", {"message": "first"}, a)
    chat = srv.game("/game/post_chat_message", {"message": "second"}, b)["chat"]["messages"]
    check([m["message"] for m in chat[:2]] == ["second", "first"], "newest first")
    second = chat[0]
    deleted = srv.game("/game/delete_chat_message", {"password": srv.moderation_password,
                                                     "post_time": second["time_post"]}, a)["chat"]["messages"]
    check(deleted[0]["deleted"] is True and deleted[0]["message"] == "", "deletion blanks the text")
    for _ in range(5):
        check(srv.game("/game/clear_chat", "not the password", b) == {"error": "Wrong password"}, "wrong password")
    check(srv.game("/game/clear_chat", srv.moderation_password, b) == {"error": "Too many attempts, try again later"},
          "the sixth attempt is blocked even with the right password")
    time.sleep(1.1)  # one post a second per account
    reply = srv.game("/game/post_chat_message", {"message": " /moderation " + srv.moderation_password + " clear"}, a)
    check(reply == {"error": "Moderation commands are not posted"}, f"a moderation command: {reply}")


def kill_during_writes(srv):
    """Adds from four players while the server is killed; after a restart every accepted add is there."""
    players = []
    for i in range(4):
        email = f"load{i}@example.org"
        srv.add_user(email, f"Load{i}")
        players.append(srv.sign_in(email))
    coal = {"inv": {"items": [{"item_type_meta_data": {"item_enum": "COAL", "meta_data": []}, "nb": 1}]}}
    accepted = [0] * len(players)

    def count(token):
        st = srv.game("/map/get_storage", None, token)["storage"]["stacks"]
        return sum(s["is"]["nb"] for s in st if s["is"]["item_type_meta_data"]["item_enum"] == "COAL")

    start = [count(t) for t in players]

    def writer(i):
        while True:
            status, text = srv.request(srv.ports["game"], "/map/add_available_items_in_storage", coal, players[i])
            if status != 200:
                return
            check(text == "" or "error" not in json.loads(text), f"add refused: {text}")
            accepted[i] += 1

    threads = [threading.Thread(target=writer, args=(i,)) for i in range(len(players))]
    for t in threads:
        t.start()
    time.sleep(2.0)
    srv.stop(signal.SIGKILL)
    for t in threads:
        t.join()
    srv.start()
    check(sql(srv.db_file, "PRAGMA journal_mode; PRAGMA integrity_check;").split() == ["wal", "ok"],
          "wal and ok after the kill")
    for i, token in enumerate(players):
        got = count(token) - start[i]
        # A request cut by the kill may or may not have committed.
        check(accepted[i] <= got <= accepted[i] + 1, f"player {i}: {got} stored for {accepted[i]} accepted")
    print(f"server scenario: {sum(accepted)} adds accepted before the kill, all kept")


with ServerProcess(sys.argv[1], sys.argv[2], {"seed": 5, "radius": 5}, "qm-server-scenario-") as srv:
    for email, pseudo in (("a@example.org", "Anna"), ("b@example.org", "Boris")):
        srv.add_user(email, pseudo)
    srv.start()
    tls_checks(srv)
    A, B = srv.sign_in("a@example.org"), srv.sign_in("b@example.org")
    token_checks(srv, "a@example.org", A)
    item_list_checks(srv, A)
    land_checks(srv, A)
    storage_checks(srv, A)
    chat_checks(srv, A, B)
    kill_during_writes(srv)
    print("server scenario: ok")
