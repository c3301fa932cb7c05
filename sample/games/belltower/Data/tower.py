"""The tower's bells, read from the hand-written XML files of Resources/."""
import C_object as C

import init


def read(path):
    """The tower of an XML file as {'name', 'state', 'bells': [...]}; None when it does not load."""
    document = C.CXmlDocument()
    if not document.LoadFile(path):
        init.say("belltower: %s left out (it does not load)" % path)
        return None
    top = document.FirstChildElement("tower")
    tower = {"name": top.Attribute("name"), "state": top.Attribute("state") or "Day", "bells": []}
    bell = top.FirstChildElement("bell")
    while bell is not None:
        tower["bells"].append({
            "name": bell.Attribute("name"),
            "size": int(bell.Attribute("size")),
            "metal": bell.Attribute("metal"),
            "place": tuple(float(bell.Attribute(axis)) for axis in "xyz"),
        })
        bell = bell.NextSiblingElement("bell")
    return tower
