#!/usr/bin/env python3
"""scripts/land-items over small replies written here: one case per counted form, the collector's products left
out, the comparison with and without expected deltas, and the error exits."""
import base64
import gzip
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "land-items")


def itmd(item, meta=None):
    return {"item_enum": item, "meta_data": meta if meta is not None else []}


def stack(item, nb, meta=None):
    return {"item_type_meta_data": itmd(item, meta), "nb": nb}


def key(item, meta=None):
    return json.dumps(itmd(item, meta), sort_keys=True, separators=(",", ":"))


def map_reply(entities, belt_paths=()):
    save = {"entities": entities, "belt_paths": list(belt_paths), "tile_map": {}, "random_state": 0}
    data = gzip.compress(json.dumps(save, separators=(",", ":")).encode())
    return {"nb_frame_offline": 0, "offline_sold_items": [], "offline_sold_price": 0,
            "save": base64.b64encode(data).decode()}


def storage_reply(stacks):
    return {"server_time": {"us": 1}, "storage": {"nb_slot": 50, "stacks": [
        {"is": s, "status": {"AvailableAt": {"us": 0}} if i % 2 == 0 else {"ReservedBy": 3}}
        for i, s in enumerate(stacks)]}}


class LandItems(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, content):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(content if isinstance(content, str) else json.dumps(content))
        return path

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)

    def counts(self, entities, belt_paths=(), storage=()):
        m = self.write("map.json", map_reply(entities, belt_paths))
        s = self.write("storage.json", storage_reply(list(storage)))
        r = self.run_script("--map", m, "--storage", s)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def test_each_counted_form(self):
        gold = {"quality": "GOLD"}
        cases = [
            ("chest stacks", [{"c_item_container": {"inv": {"items": [stack("LOG", 7), stack("LOG", 3)],
                                                             "max_slot": 30}}}], (), {key("LOG"): 10}),
            ("inserter and balancer", [{"c_inserter": {"itmd_inside": itmd("GEAR")}},
                                       {"c_balancer": {"itmd_inside": itmd("GEAR")}}], (), {key("GEAR"): 2}),
            ("belt path", [], [{"items": [{"itmd": itmd("STONE")}, {"itmd": itmd("STONE")}]}], {key("STONE"): 2}),
            ("built from", [{"c_fromPresetEntity": {"itmd_built_from": itmd("CHEST", gold)}}], (),
             {key("CHEST", gold): 1}),
            ("machines", [{"c_recipe_processing": {"inputs": [stack("IRON_PLATE", 4)], "outputs": [stack("BELT", 1)]}},
                          {"c_furnace": {"inputs": [stack("IRON_ORE", 5)], "outputs": [stack("IRON_PLATE", 2)]}}],
             (), {key("IRON_PLATE"): 6, key("BELT"): 1, key("IRON_ORE"): 5}),
            ("quality improver", [{"c_quality_improver": {"inputs": [stack("ENGINE", 3)],
                                                          "input_to_improve": stack("CHEST", 1),
                                                          "save_itmd_to_improve": itmd("CHEST"),
                                                          "output": stack("CHEST", 1, gold)}}], (),
             {key("ENGINE"): 3, key("CHEST"): 2, key("CHEST", gold): 1}),
            ("skin and dye", [{"c_customizable": {"skin": stack("SKIN_WOOD", 1), "dye": stack("DYE_RED", 1)}}], (),
             {key("SKIN_WOOD"): 1, key("DYE_RED"): 1}),
            ("collector's products not counted", [{"c_resource_collector": {"prods": [stack("IRON_ORE", 9)]}}], (), {}),
        ]
        for name, entities, belts, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.counts(entities, belts)["land"], expected)

    def test_cloud_counts_every_stack_whatever_its_status(self):
        out = self.counts([], storage=[stack("IRON_PLATE", 50), stack("IRON_PLATE", 5), stack("COAL", 2)])
        self.assertEqual(out["cloud"], {key("IRON_PLATE"): 55, key("COAL"): 2})

    def snapshot(self, name, land, cloud):
        return self.write(name, {"land": land, "cloud": cloud})

    def test_compare(self):
        before = self.snapshot("before.json", {key("IRON_PLATE"): 20}, {key("IRON_PLATE"): 50})
        moved = self.snapshot("moved.json", {key("IRON_PLATE"): 40}, {key("IRON_PLATE"): 30})
        destroyed = self.snapshot("destroyed.json", {key("IRON_PLATE"): 15}, {key("IRON_PLATE"): 50})
        self.assertEqual(self.run_script("--compare", before, moved).returncode, 0)
        self.assertEqual(self.run_script("--compare", before, destroyed, "--expect", "IRON_PLATE=-5").returncode, 0)
        self.assertEqual(self.run_script("--compare", before, destroyed, "--expect", key("IRON_PLATE") + "=-5")
                         .returncode, 0)
        wrong = self.run_script("--compare", before, destroyed)
        self.assertEqual(wrong.returncode, 1)
        self.assertIn(key("IRON_PLATE"), wrong.stdout)
        # An item expected to change that did not.
        self.assertEqual(self.run_script("--compare", before, moved, "--expect", "GEAR=1").returncode, 1)

    def test_unreadable_input_exits_2(self):
        good = self.write("storage.json", storage_reply([]))
        cases = [
            ("missing file", ["--map", os.path.join(self.dir.name, "none"), "--storage", good]),
            ("not JSON", ["--map", self.write("bad.json", "{"), "--storage", good]),
            ("no save", ["--map", self.write("nosave.json", {"x": 1}), "--storage", good]),
            ("save not Base64", ["--map", self.write("b64.json", {"save": "@@@"}), "--storage", good]),
            ("storage without stacks", ["--map", self.write("m.json", map_reply([])),
                                        "--storage", self.write("s.json", {"storage": {}})]),
            ("compare of a non-snapshot", ["--compare", good, good]),
            ("bad expect", ["--compare", self.snapshot("a.json", {}, {}), self.snapshot("b.json", {}, {}),
                            "--expect", "IRON_PLATE"]),
            ("no arguments", []),
        ]
        for name, args in cases:
            with self.subTest(name):
                r = self.run_script(*args)
                self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                self.assertIn("land-items:", r.stderr)


if __name__ == "__main__":
    unittest.main()
