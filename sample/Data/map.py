"""The map module the tile map calls: touches on the map scene, the loading progress and the
hero's cells. It hands them to the game page."""
import game


def MapTouchBegan(touch, event):
    shown = game.current()
    return bool(shown and shown.touched(touch))


def MapTouchMoved(touch, event):
    return False


def MapTouchEnded(touch, event):
    return False


def MapTouchCancelled(touch, event):
    return False


def OnMapLoading(map_object, zero, progress):
    pass


def HeroUpdatePos(x, y):
    shown = game.current()
    if shown:
        shown.hero_moved(x, y)
