# What the script reference learns by trying the types in the running program: which
# constructors report a wrong argument themselves (and the label they print) instead of raising,
# and where a new node of each type is placed from (its anchor point at creation).
import os
import re
import struct
import zlib

import C_debug

# A file name given for every text argument of a stand-in call; the probe writes the image.
PROBE_IMAGE = 'probe.png'
STAND_INS = {'str': PROBE_IMAGE, 'float': 1.0, 'int': 1, 'bool': True, 'tuple': (1, 1, 1),
             'list': [], 'dict': {}}
EXCEPTION_MARK = "<class 'Exception'>: "


class _Wrong:
    pass


def write_probe_image(resources):
    # A 2 x 2 white PNG, for the types made from an image file.
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + b'\xff' * 8 for _ in range(2))
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 2, 8, 6, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
    os.makedirs(resources, exist_ok=True)
    with open(os.path.join(resources, PROBE_IMAGE), 'wb') as out:
        out.write(png)


def _required_arguments(signature):
    # The stand-ins for the arguments without a default of "Name(a: str, b: float = 0) -> R",
    # or None when one of them has a type with no stand-in.
    inner = signature[signature.find('(') + 1:signature.rfind(')')]
    parts, depth, current = [], 0, ''
    for char in inner:
        depth += char in '([{<'
        depth -= char in ')]}>'
        if char == ',' and depth == 0:
            parts.append(current)
            current = ''
        else:
            current += char
    parts.append(current)
    values = []
    for part in (p.strip() for p in parts):
        if not part or '=' in part:
            continue
        kind = part.partition(':')[2].strip()
        if kind not in STAND_INS:
            return None
        values.append(STAND_INS[kind])
    return values


def _alive(value):
    return value is not None and hasattr(value, 'GetID') and value.GetID() != 0


def _fresh_node(kind, creation, creators):
    # A new node of the type: made with no arguments, else with stand-ins for the required
    # arguments of its creation signature or of one of its Create methods.
    tries = [lambda: kind()]
    for signature, make in [(creation, kind)] + creators:
        values = _required_arguments(signature) if signature else None
        if values is not None:
            tries.append(lambda make=make, values=values: make(*values))
    for attempt in tries:
        try:
            node = attempt()
        except Exception:
            continue
        if _alive(node) and isinstance(node, kind):
            return node
    return None


def _shows_centred_child(node):
    # Whether the boxes of the node's children that have a size make one box centred on its origin.
    boxes = [child.BoundingBox() for child in node.GetChildren() or []]
    boxes = [(x, y, x + w, y + h) for x, y, w, h in boxes if w > 0 and h > 0]
    if not boxes:
        return False
    left, bottom = min(b[0] for b in boxes), min(b[1] for b in boxes)
    right, top = max(b[2] for b in boxes), max(b[3] for b in boxes)
    return abs(left + right) < 1e-6 and abs(bottom + top) < 1e-6


def _usual_initialisation(kind, node, description):
    # Runs the first Init method the type's creation line names (the one a script calls next, as
    # in "empty until InitWithFile gives it ..."), with stand-ins; answers its name, or None.
    for name in re.findall(r'\bInit\w+', description):
        method = getattr(kind, name, None)
        if method is None:
            continue
        signature = (method.__doc__ or '').strip().partition('\n')[0]
        values = _required_arguments(signature.partition('->')[0])
        if values is None:
            continue
        try:
            getattr(node, name)(*values)
        except Exception:
            continue
        return name
    return None


def placement(kind, creation, creators, description=''):
    # The sentence on where SetPos puts a new node of a node type, as a script has it once the
    # Init method its creation line names has run (named when that moved the anchor), or ''.
    if not (hasattr(kind, 'GetAnchorPoint') and hasattr(kind, 'AddChild')):
        return ''
    node = _fresh_node(kind, creation, creators)
    if node is None:
        return ''
    fresh = (node.GetAnchorPoint(), node.IsIgnoreAnchorPointForPosition())
    initialised = _usual_initialisation(kind, node, description)
    moved = initialised and (node.GetAnchorPoint(), node.IsIgnoreAnchorPointForPosition()) != fresh
    new = 'A new one, once %s has run,' % initialised if moved else 'A new one'
    x, y = node.GetAnchorPoint()
    anchor = '(%g, %g)' % (x, y)
    if node.IsIgnoreAnchorPointForPosition():
        return '%s is placed by its lower-left corner: its anchor point %s is ignored for its position' % (new, anchor)
    if node.GetContentSize() == (0.0, 0.0):
        # No size of its own: what it shows stands where its children or its model put it.
        unmoved = 'its anchor point %s and content size (0, 0) do not move it' % anchor
        if _shows_centred_child(node):
            return '%s shows its picture centred on its position: %s' % (new, unmoved)
        if hasattr(node, 'GetAABB'):
            return "%s stands with its model's origin at its position: %s" % (new, unmoved)
    where = {(0.0, 0.0): 'its lower-left corner', (0.5, 0.5): 'its centre'}.get((x, y))
    if where:
        return '%s is placed by %s (anchor point %s)' % (new, where, anchor)
    return '%s is placed by its anchor point %s (fractions of its width and height)' % (new, anchor)


def reported_label(kind):
    # The label a constructor prints when it reports a wrong argument itself, or None when a
    # wrong argument raises (or the type cannot be made by a call).
    heard = []
    C_debug.SetErrorCallback(heard.append)
    try:
        try:
            made = kind(*[_Wrong()] * 30)
        except Exception:
            return None
        del made
        for text in heard:
            for line in text.splitlines():
                if line.startswith(EXCEPTION_MARK):
                    return line[len(EXCEPTION_MARK):].strip()
        return None
    finally:
        C_debug.SetErrorCallback(None)


def wrong_argument_sentence(label):
    return ('A wrong argument raises nothing: the error, `%s%s` and a `stack:` line naming the script line '
            'are printed, and a dead object comes back, which RunAction and the like refuse '
            '([Errors](../README.md#errors))' % (EXCEPTION_MARK, label))
