"""Counting the items of a land save and of a cloud storage, one function per form in which a save holds items.
Shared by scripts/land-items and scripts/check-offline-conservation. Each function adds to a Counter under
key(item type with metadata)."""
import base64
import gzip
import json
import zlib


def compact_key(itmd):
    """An item's key: the compact, key-sorted JSON of its item type with metadata."""
    return json.dumps(itmd, sort_keys=True, separators=(",", ":"))


def _add_stack(count, key, stack):
    count[key(stack["item_type_meta_data"])] += stack["nb"]


def container_stacks(entity, count, key):
    """Every stack of a chest's or warehouse's inventory ("c_item_container" "inv")."""
    container = entity.get("c_item_container")
    if container is not None:
        inv = container["inv"]
        for stack in inv["items"] if isinstance(inv, dict) else inv:
            _add_stack(count, key, stack)


def carried_items(entity, count, key):
    """1 per item held by an inserter or a balancer ("itmd_inside")."""
    for component in ("c_inserter", "c_balancer"):
        inside = entity.get(component, {}).get("itmd_inside")
        if inside is not None:
            count[key(inside)] += 1


def belt_items(save, count, key):
    """1 per item lying on a belt path."""
    for belt_path in save.get("belt_paths", []):
        for item in belt_path.get("items", []):
            count[key(item["itmd"])] += 1


def built_from(entity, count, key):
    """1 per building made from an item ("c_fromPresetEntity" "itmd_built_from")."""
    itmd = entity.get("c_fromPresetEntity", {}).get("itmd_built_from")
    if itmd is not None:
        count[key(itmd)] += 1


def machine_stacks(entity, count, key):
    """A machine's stacks: "inputs" and "outputs" of assembling machines and furnaces; "inputs",
    "input_to_improve", "output" and 1 per "save_itmd_to_improve" of quality improvers."""
    for component in ("c_recipe_processing", "c_furnace", "c_quality_improver"):
        machine = entity.get(component)
        if machine is None:
            continue
        for name in ("inputs", "outputs"):
            for stack in machine.get(name) or []:
                _add_stack(count, key, stack)
        for name in ("input_to_improve", "output"):
            if machine.get(name) is not None:
                _add_stack(count, key, machine[name])
        if machine.get("save_itmd_to_improve") is not None:
            count[key(machine["save_itmd_to_improve"])] += 1


def customization(entity, count, key):
    """The skin and dye items applied to a building ("c_customizable")."""
    custom = entity.get("c_customizable") or {}
    for name in ("skin", "dye"):
        if custom.get(name) is not None:
            _add_stack(count, key, custom[name])


def cloud_stacks(storage, count, key):
    """Every stack of a cloud storage, whatever its status."""
    for entry in storage["stacks"]:
        _add_stack(count, key, entry["is"])


def decode_save(text):
    """A "save" field as the server holds it: Base64 of gzip (or zlib) compressed JSON."""
    raw = base64.b64decode(text, validate=True)
    try:
        data = gzip.decompress(raw)
    except OSError:
        data = zlib.decompress(raw)
    return json.loads(data)
