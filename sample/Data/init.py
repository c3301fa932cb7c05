"""Imported first, before main: settings every other script module relies on."""
import os
import sys

# How many frames the sample runs after its last key or mouse event (from the start when none
# comes) before it ends itself; 0 runs until the window closes.
FRAME_LIMIT = int(os.environ.get("ZQ_SAMPLE_FRAMES", "0") or 0)


def say(text):
    """One line on the console, at once."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
