# Calls every function, constructor and method of the C_ modules as its reference entry says it
# may be called, with values a game would pass (the wrong-argument walk's values and instances):
# the required arguments alone, then each argument the entry gives a default to by its name.
# An entry faults when the binding refuses such a call for its count or a keyword, or answers
# something other than the result the entry names.
import gc
import os

import wrong_arguments as walk

# The interpreter's words for a call whose arguments do not fit the binding's list.
SHAPE_ERRORS = ('positional argument', 'arguments (', 'argument (', 'takes no arguments',
                'invalid keyword argument', 'takes no keyword arguments', 'missing required argument')


# The entry's parameters (as the walk reads them), its result, and whether more may follow.
def signature(doc):
    cut = walk.signature_line(doc)
    if cut is None:
        return None
    params, more = walk.named_parameters(doc)
    return params, cut[1].partition('->')[2].strip() or None, more


def alive(owner):
    return owner is None or not hasattr(owner, 'GetID') or owner.GetID() != 0


def wrapper(value):
    return hasattr(type(value), 'GetID') and hasattr(type(value), 'Entrust')


# The alternatives of a result ("CSprite or None", "(str | bytes, int)", "list[str] | None").
def choices(result):
    found, depth, start = [], 0, 0
    for i, c in enumerate(result):
        depth += {'(': 1, '[': 1, ')': -1, ']': -1}.get(c, 0)
        for word in (' or ', ' | '):
            if depth == 0 and result.startswith(word, i):
                found.append(result[start:i])
                start = i + len(word)
    return [choice.strip() for choice in found + [result[start:]]]


# The bound type of that name in any C_ module, or None.
def bound_type(name):
    for _, module in walk.engine_modules():
        found = getattr(module, name, None)
        if isinstance(found, type):
            return found
    return None


# Whether the answer is of one of the entry's result types.
def fits(answer, result):
    for choice in choices(result):
        word = choice.split('[')[0]
        if choice in ('object', 'any'):
            return True
        if choice == 'None' and answer is None:
            return True
        if word == 'bool' and (isinstance(answer, bool) or answer in (0, 1)):
            return True
        if word == 'int' and isinstance(answer, int):
            return True
        if word == 'float' and isinstance(answer, (int, float)) and not isinstance(answer, bool):
            return True
        if word in ('str', 'bytes', 'list', 'dict') and type(answer).__name__ == word:
            return True
        if (word == 'tuple' or choice.startswith('(')) and isinstance(answer, tuple):
            if not choice.startswith('(') or '...' in choice:
                return True
            if len(answer) == len(walk.split_top(choice[1:-1])):
                return True
        if word == 'engine object' and wrapper(answer):
            return True
        if bound_type(word) is not None and isinstance(answer, bound_type(word)):
            return True
    return False


class Checker:
    def __init__(self, progress):
        self.walker = walk.Walker(progress)
        self.faults = []
        self.calls = 0

    # What a game would pass: a callable where any object goes (callbacks mostly are).
    def valid(self, kind):
        return (lambda *args: None) if kind == 'object' else self.walker.values.valid(kind)

    def call(self, where, function, args, kwargs):
        os.write(self.walker.progress, (where + '\n').encode('utf-8', 'replace'))
        self.calls += 1
        try:
            answer = function(*args, **kwargs)
        except TypeError as error:
            text = str(error)
            return ('refused', text) if any(words in text for words in SHAPE_ERRORS) else ('raised', text)
        except Exception as error:
            return ('raised', str(error))
        self.walker.kept.append(answer)
        return ('answered', answer)

    def check(self, where, function, doc, creation=False, owner=None):
        found = signature(doc)
        if found is None:
            return
        params, result, more = found
        values = [self.valid(kind) for _, kind, _ in params]
        if any(value is None and kind != 'object' and 'None' not in kind
               for value, (_, kind, _) in zip(values, params)):
            return  # no value of that type to pass
        required = [value for value, (_, _, default) in zip(values, params) if not default]
        outcome, answer = self.call(where, function, required, {})
        if outcome == 'refused':
            self.faults.append('%s%s: %s' % (where, tuple(required), answer))
        elif outcome == 'answered' and result and not creation and not fits(answer, result) and alive(owner):
            self.faults.append('%s: answered %s %r, the entry says %s' % (where, type(answer).__name__,
                                                                        answer, result))
        for (name, _, default), value in zip(params, values):
            if default and name and not more:
                outcome, answer = self.call(where + ' ' + name, function, required, {name: value})
                if outcome == 'refused':
                    self.faults.append('%s(..., %s=%r): %s' % (where, name, value, answer))

    def run(self):
        for module_name, name, value in list(self.walker.entries()):
            where = '%s.%s' % (module_name, name)
            if isinstance(value, type):
                self.check_type(where, name, value)
            else:
                self.check(where, value, value.__doc__)
        self.walker.kept = []
        gc.collect()
        return self

    def check_type(self, where, name, kind):
        w = self.walker
        self.check(where + '()', kind, kind.__doc__, creation=True)
        live = w.make(kind)
        if live is not None:
            w.instances[name] = live
        for method, doc, static in w.methods(name, kind):
            if static:
                self.check('%s.%s' % (where, method), getattr(kind, method), doc)
                continue
            if not alive(live):
                live = w.make(kind)  # an earlier call destroyed it
            if live is not None:
                self.check('%s.%s' % (where, method), getattr(live, method), doc, owner=live)
        w.kept = [live]
        gc.collect()


def check(progress):
    return walk.quietly(Checker(progress).run)
