"""Imported first: the settings the showcase's scripts read."""
import os
import sys

# FX_INTERVAL=0.25 runs the showcase at four frames a second (the slow run).
INTERVAL = float(os.environ.get("FX_INTERVAL", "0") or 0)
# How long the showcase waits for its picture before it gives up, in seconds of the clock.
PATIENCE = 60.0


def say(text):
    """One line on the console, at once."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
