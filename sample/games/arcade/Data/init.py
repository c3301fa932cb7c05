"""Imported first: the settings the arcade's scripts read."""
import os
import sys

# ARCADE_INTERVAL=0.25 runs the arcade at four frames a second (the slow run).
INTERVAL = float(os.environ.get("ARCADE_INTERVAL", "0") or 0)
# How many hits on the saucer end the game (it then writes its score and picture and ends).
HITS = int(os.environ.get("ARCADE_HITS", "6") or 6)


def say(text):
    """One line on the console, at once."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
