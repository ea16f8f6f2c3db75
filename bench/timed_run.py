"""Runs a program with a time limit and times it to the end of its process.

subprocess.run(..., timeout=T) waits by polling the child with sleeps that double from 0.5 ms,
so a run that ends after 4 ms is seen to end at 7.5 ms and one of 9 ms at 15.5 ms: the engine's
small runs were measured up to twice as long as they are. Here the wait blocks, and a timer
kills the child when the limit passes.
"""

import subprocess
import threading
import time


class TimedRun:
    def __init__(self, returncode, seconds, timed_out, stdout, stderr):
        self.returncode = returncode
        self.seconds = seconds
        self.timed_out = timed_out
        self.stdout = stdout
        self.stderr = stderr


def run_timed(args, cwd=None, timeout=None, capture=False):
    """Runs args in cwd; capture=True keeps stdout and stderr as text."""
    out = subprocess.PIPE if capture else subprocess.DEVNULL
    killed = threading.Event()
    began = time.perf_counter()
    child = subprocess.Popen(args, cwd=cwd, stdout=out, stderr=out, text=True, errors="replace")

    def kill():
        killed.set()
        child.kill()

    timer = threading.Timer(timeout, kill) if timeout else None
    if timer:
        timer.start()
    try:
        stdout, stderr = child.communicate()  # no timeout: blocks until the end, no polling
    finally:
        if timer:
            timer.cancel()
    seconds = time.perf_counter() - began
    return TimedRun(child.returncode, seconds, killed.is_set(), stdout or "", stderr or "")
