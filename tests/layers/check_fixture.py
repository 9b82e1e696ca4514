#!/usr/bin/env python3
"""The layer check on a small tree of its own: it must refuse exactly the crossing includes, by
file and line, and pass the allowed ones."""

import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
check = os.path.join(here, "..", "..", "scripts", "check-layers")
run = subprocess.run([sys.executable, check, "--root", os.path.join(here, "fixture")],
                     capture_output=True, text=True)
found = sorted(line.split(" ")[0] for line in run.stderr.splitlines() if not line.startswith("check-layers:"))
expected = sorted([
    "app/autoplay/Loose.cpp:1:",
    "app/autoplay/plan/Plan.cpp:6:",
    "bench/Timing.cpp:3:",
    "engine/ui/Widget.cpp:3:",
])
if run.returncode != 1 or found != expected:
    print(f"exit {run.returncode}; refused {found}, expected {expected}\n{run.stderr}", file=sys.stderr)
    sys.exit(1)
print("check-layers refuses each crossing include of the fixture, and only those")
