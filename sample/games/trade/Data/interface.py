"""The window's own input path: with CWndInputManager's SetIsOpenWndInput(True) the engine calls
CharInput(code) once a frame for every key pressed (its negated virtual key) and every
character typed (its code)."""
import sys

keys = []      # what came, oldest first


def CharInput(code):
    keys.append(code)
    if code > 0:
        sys.stdout.write("window input: %r\n" % chr(code))
        sys.stdout.flush()
