#!/usr/bin/env python3
"""Reads --json from every vokconf command over 300 files with odd names and
maps each record back to the exact bytes of its name.
    json_names.py VOKCONF MKEDITOR WORKDIR"""
import base64
import codecs
import json
import os
import subprocess
import sys

vokconf, mkeditor, work = (os.fsencode(os.path.abspath(a)) for a in sys.argv[1:4])
os.chdir(work)
os.mkdir(b"names")
os.chdir(b"names")
subprocess.run([mkeditor, b"model.EXE"], check=True)
model = open(b"model.EXE", "rb").read()

odd = [b"new\nline", b"tab\there", b"esc\x1b[31m", b"latin\xe9", b"lone\x80", b"surrogate\xed\xa0\x80",
       b'quote"s', b"back\\slash", b"key=value", b"-leading", b"new?line", b"del\x7f", b"c1\xc2\x85",
       b"sep\xe2\x80\xa8", b"cut\xe6\x97", b"\xff\xfe", b"plain", b"caf\xc3\xa9", b"sp ace", b"[bracket]"]
names = []
for i in range(300):
    name = odd[i % len(odd)] + b"%d.EXE" % i
    names.append(name)
    open(name, "wb").write(model)

# vokconf shows each byte that is not UTF-8 as one U+FFFD.
codecs.register_error("each_byte", lambda e: ("\ufffd" * (e.end - e.start), e.end))

def name_of(record, key="file"):
    if key + "_bytes" in record:
        raw = base64.b64decode(record[key + "_bytes"])
        shown = raw.decode("utf-8", errors="each_byte")
        assert record[key] == shown, (record[key], shown)
        return raw
    return record[key].encode("utf-8")

def run(*args, code=0, given=None):
    p = subprocess.run([vokconf, *args], capture_output=True, input=given)
    assert p.returncode == code, (args[:3], p.returncode, p.stderr[:300])
    return [json.loads(line) for line in p.stdout.split(b"\n") if line]

failures = 0
def expect(what, ok):
    global failures
    if not ok:
        failures += 1
        print("FAIL:", what)

open(b"s.toml", "w").write('text.foreground = "Yellow"\n')
for args in ([b"show", b"--json"], [b"check", b"--json"], [b"apply", b"--json", b"-n", b"s.toml"],
             [b"copy", b"--json", b"-n", b"model.EXE"], [b"factory", b"--json", b"-n"],
             [b"reset", b"--json", b"-n", b"--all"]):
    records = run(*args, b"--", *names)
    expect(args[0].decode() + ": every name exact, in order", [name_of(r) for r in records] == names)
records = run(b"compare", b"--json", b"s.toml", b"--", *names, code=1)
expect("compare: every name exact, in order", [name_of(r) for r in records] == names)
records = run(b"show", b"--json", b"--files0-from=-", given=b"\0".join(names) + b"\0")
expect("a NUL list: every name exact, in order", [name_of(r) for r in records] == names)
for name in names[:40]:
    [r] = run(b"set", b"--json", b"--", name, b"alpha-filter=on")
    expect("set: the name exact", name_of(r) == name and r["changed"])
[r] = run(b"diff", b"--json", b"--", names[5], names[45], code=1)
expect("diff: both names exact", name_of(r, "a") == names[5] and name_of(r, "b") == names[45])
[r] = run(b"show", b"--json", b"--", b"missing\xff", code=4)
expect("a failing file's name exact", name_of(r) == b"missing\xff" and r["exit"] == 4)

# Two names that text shows alike: a script that changes every Red file by
# the names of show --json changes that file and no other.
open(b"./two\nline.EXE", "wb").write(model)
open(b"two?line.EXE", "wb").write(model)
run(b"set", b"--json", b"two\nline.EXE", b"text.foreground=red")
run(b"set", b"--json", b"two?line.EXE", b"text.foreground=blue")
for r in run(b"show", b"--json", b"two\nline.EXE", b"two?line.EXE"):
    if r["settings"]["text"]["foreground"] == "Red":
        run(b"set", b"--json", name_of(r), b"text.foreground=yellow")
colours = {r["file"]: r["settings"]["text"]["foreground"]
           for r in run(b"show", b"--json", b"two\nline.EXE", b"two?line.EXE")}
expect("the Red file became Yellow, the Blue stayed (%s)" % colours,
       colours == {"two\nline.EXE": "Yellow", "two?line.EXE": "Blue"})
print("json names: %d failed" % failures)
sys.exit(1 if failures else 0)
