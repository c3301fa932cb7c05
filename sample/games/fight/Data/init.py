"""Imported first: the game's settings, read from the environment."""
import os
import sys

# FIGHT_INTERVAL=0.25 runs the bout at four frames a second (the default interval otherwise).
INTERVAL = float(os.environ.get("FIGHT_INTERVAL", "0") or 0)
# FIGHT_SECONDS=N ends the game N seconds after the bout is decided (0: runs until closed).
END_SECONDS = float(os.environ.get("FIGHT_SECONDS", "0") or 0)
# FIGHT_CAPTURE=<path> writes the last frame's pixels there before the game ends.
CAPTURE = os.environ.get("FIGHT_CAPTURE", "")


def say(text):
    """One line on the console, at once."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
