#!/usr/bin/python3
"""Conversions killed (SIGKILL) at random moments of their run, the save included: the folder of the
output must hold the earlier workbook, whole, or the new one, whole, and no other file.
Usage: check_killed_saves.py TABLINOR_CONVERT WORK_DIR [KILLS]"""
import os
import random
import shutil
import signal
import subprocess
import sys
import time

convert, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
kills = int(sys.argv[3]) if len(sys.argv) > 3 else 8
failures = []


def run(args, epoch):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch), QT_QPA_PLATFORM="offscreen")
    return subprocess.Popen([convert, "-q"] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


shutil.rmtree(work, ignore_errors=True)
source = os.path.join(work, "source")
os.makedirs(source)
table = os.path.join(source, "table.csv")
with open(table, "w") as f:
    for r in range(15000):
        f.write(f"row {r},{r * 1.5},text {r % 97} with some words,{r % 2 == 0}\n")

random.seed(os.environ.get("KILL_SEED", time.time()))
for extension in ("xlsx", "csv"):
    out = os.path.join(work, extension)
    os.makedirs(out)
    target = os.path.join(out, "book." + extension)
    # An .xlsx written earlier differs from the new one only in the times it carries.
    versions = {}
    for epoch in (1000000000, 1700000000):
        started = time.monotonic()
        done = run([table, "-o", target], epoch)
        if done.wait() != 0:
            sys.exit(f"the conversion to .{extension} failed: {done.stderr.read().decode()}")
        duration = time.monotonic() - started
        versions[epoch] = open(target, "rb").read()
    earlier, new = versions[1000000000], versions[1700000000]
    if earlier == new:
        earlier = b"an earlier file\n"
    for attempt in range(kills):
        with open(target, "wb") as f:
            f.write(earlier)
        child = run([table, "-o", target], 1700000000)
        time.sleep(random.uniform(0.0, duration * 1.1))
        child.send_signal(signal.SIGKILL)
        child.wait()
        left = sorted(os.listdir(out))
        if left != ["book." + extension]:
            failures.append(f".{extension}, kill {attempt}: the folder holds {left}")
            for name in left:
                if name != "book." + extension:
                    os.remove(os.path.join(out, name))
        elif open(target, "rb").read() not in (earlier, new):
            failures.append(f".{extension}, kill {attempt}: the file is neither the earlier one nor the new one")
    print(f".{extension}: {kills} kills within {duration * 1.1:.2f} s of a conversion")

for f in failures:
    print(f)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
