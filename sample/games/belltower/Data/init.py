"""Imported first: the settings the tower's scripts read."""
import os
import sys

# BELLTOWER_INTERVAL=0.25 runs the tower at four frames a second (the slow run).
INTERVAL = float(os.environ.get("BELLTOWER_INTERVAL", "0") or 0)
# How many rounds of the bells before the game ends by itself; 0 rings on until the window closes.
ROUNDS = int(os.environ.get("BELLTOWER_ROUNDS", "0") or 0)


def say(text):
    """One line on the console, at once."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
