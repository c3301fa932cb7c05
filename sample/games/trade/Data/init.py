"""Imported first: the trade client's settings."""
import os
import sys

# ZQ_TRADE_INTERVAL=0.25 runs the client at four frames a second; the default is the engine's.
INTERVAL = float(os.environ.get("ZQ_TRADE_INTERVAL", "0") or 0)
# The client ends itself this many seconds after its bug report's replay has ended (0: never).
LINGER = float(os.environ.get("ZQ_TRADE_LINGER", "0") or 0)
FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
