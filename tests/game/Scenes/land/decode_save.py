"""Decodes an uploaded land save with Python's own Base64, gzip and JSON, as the server would.

decode_save.py <uploaded text file> <expected compact document file> <decoded gzip output file>
The uploaded text file holds either the text itself or the whole "/map/save_map" request body.
Exits 0 when the text decodes to exactly the expected bytes in one gzip member and the document has the
four keys the server checks.
"""
import base64
import gzip
import json
import sys
import zlib

text = open(sys.argv[1], "rb").read()
if text.lstrip().startswith(b"{"):
    text = json.loads(text)["save"]
expected = open(sys.argv[2], "rb").read()
raw = base64.b64decode(text, validate=True)
open(sys.argv[3], "wb").write(raw)

inflater = zlib.decompressobj(31)
once = inflater.decompress(raw)
assert inflater.eof, "the gzip member does not end"
assert inflater.unused_data == b"", "more than one gzip member"
assert once == expected, "decoded bytes differ from the compact document"

body = gzip.decompress(raw)
doc = json.loads(body)
assert doc == json.loads(expected)
assert isinstance(doc["entities"], list)
assert isinstance(doc["belt_paths"], list)
assert isinstance(doc["tile_map"], dict)
state = doc["random_state"]
assert isinstance(state, list) and len(state) == 2
assert all(isinstance(w, int) and 0 <= w < 2**64 for w in state)
print("decoded", len(body), "bytes")
