"""Imported first: the settings the creator's scripts read."""
import os
import sys

# CREATOR_INTERVAL=0.25 runs the creator at four frames a second (the slow run).
INTERVAL = float(os.environ.get("CREATOR_INTERVAL", "0") or 0)
# How long the creator waits for its picture to show what it checks, in seconds of the clock.
PATIENCE = 60.0
# The game's own files go beside the program (bin/), the models it writes into Resources/.
BIN = os.path.dirname(os.path.abspath(sys.argv[0])) if sys.argv and sys.argv[0] else os.getcwd()
RESOURCES = os.path.join(os.getcwd(), "..", "Resources")


def say(text):
    """One line on the console, at once."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
