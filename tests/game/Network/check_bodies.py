#!/usr/bin/env python3
"""Checks request bodies captured by the route test: every body but save_map is compact JSON with
sorted keys; the save_map body is the hand-written text and parses with its two keys.

usage: check_bodies.py <captured.json>   (a JSON array of {"route": text, "body": text})
"""
import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        captured = json.load(f)
    failures = []
    for entry in captured:
        route, body = entry["route"], entry["body"]
        if route == "/map/save_map":
            parsed = json.loads(body)
            if not body.startswith('{"coo_land": [-1,12],\n'):
                failures.append(f"{route}: starts with {body[:24]!r}")
            if sorted(parsed) != ["coo_land", "save"]:
                failures.append(f"{route}: keys {sorted(parsed)}")
            continue
        canonical = json.dumps(json.loads(body), separators=(",", ":"), sort_keys=True, ensure_ascii=False)
        if canonical != body:
            failures.append(f"{route}: {body!r} is not {canonical!r}")
    for failure in failures:
        print(failure)
    print(f"{len(captured)} bodies checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
