#!/usr/bin/python3
"""What a screen reader hears from Tarvelin's result labels, read through AT-SPI.

Run by scripts/atspi-check.sh, which starts a virtual screen, a D-Bus session with the AT-SPI
registry and the window in a staged folder. This drives the window as a person would (mouse
clicks and typing through xdotool, at the places AT-SPI gives) for a fit of the maxwell3
sample, then reads each result label as assistive technology does: after "Load results" its
name must carry the value with its unit, after "Option reset" it must read empty again.
Exits non-zero on the first mismatch.
"""
import os
import subprocess
import sys
import time

import pyatspi

FOLDER = sys.argv[1]
COEFFICIENTS = ["c1", "c2", "c3", "k1", "k2", "k3"]


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "tarvelin":
            return app
    return None


def nodes(node=None, out=None):
    if node is None:
        node, out = application(), []
    out.append(node)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            nodes(child, out)
    return out


def find(name, role):
    for node in nodes():
        if node.name == name and node.getRoleName() == role:
            return node
    raise SystemExit(f"no {role} named {name!r}")


def result_label(coefficient):
    for node in nodes():
        if node.getRoleName() == "label" and node.name is not None and (
            node.name == coefficient + " result" or node.name.startswith(coefficient + " result:")
        ):
            return node
    raise SystemExit(f"no result label of {coefficient}")


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def wait_for(what, test, seconds=120):
    deadline = time.monotonic() + seconds
    while not test():
        if time.monotonic() > deadline:
            raise SystemExit(f"timed out waiting for {what}")
        time.sleep(0.5)


def log_lines():
    memo = next(n for n in nodes() if n.name == "Log output" and n.getRoleName() != "label")
    text = memo.queryText()
    return text.getText(0, text.characterCount).splitlines()


def expect(what, seen, wanted):
    print(f"{what}: {seen!r}")
    if seen != wanted:
        raise SystemExit(f"{what}: expected {wanted!r}")


wait_for("the window on the AT-SPI bus", lambda: application() is not None, 60)

# Build: the data file dialog takes the typed name.
click(find("Load data file and build the optimization model", "push button"))
time.sleep(2)
subprocess.run(["xdotool", "type", os.path.join(FOLDER, "maxwell3.txt")], check=True)
subprocess.run(["xdotool", "key", "Return"], check=True)
wait_for("the build", lambda: "Optimization solver CONOPT chosen." in log_lines())

# Run, and wait for the command window's fit to leave its results.
built = os.stat(os.path.join(FOLDER, "MaxwellOut.gms")).st_mtime_ns
results = os.path.join(FOLDER, "output2.dat")
click(find("Run optimization", "push button"))
wait_for("the fit", lambda: os.path.exists(results) and os.stat(results).st_mtime_ns >= built)
time.sleep(2)

click(find("Load results", "push button"))
wait_for("the results", lambda: "= RESULTS =" in log_lines())
lines = log_lines()
values = dict(line.split(" = ", 1) for line in lines[lines.index("= RESULTS =") + 1:]
              if " = " in line)
for c in COEFFICIENTS:
    unit = " Nm/rad" if c.startswith("c") else " Nms/rad"
    expect(f"{c} after Load results", result_label(c).name, f"{c} result: {values[c]}{unit}")

click(find("Option reset", "push button"))
wait_for("the reset", lambda: log_lines()[-1] == "Setting reseted.")
for c in COEFFICIENTS:
    expect(f"{c} after Option reset", result_label(c).name, f"{c} result")
print("AT-SPI check passed")
