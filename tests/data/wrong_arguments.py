# Calls every function of the C_ modules and every constructor and method of their types with
# wrong arguments, walking the binding tables the program has (a binding added later is called
# too). Each call must answer or raise an Exception; a SystemError (a result with an error set,
# or an error without one) or anything that is no Exception is a fault. The call about to be
# made is written to the progress file first, so a crash or hang names it.
import gc
import math
import os
import sys
import time
import types

METHOD_KINDS = (types.MethodDescriptorType, types.BuiltinFunctionType, types.ClassMethodDescriptorType)

# Left out: with some argument they would block, quit, open a window or dialog, or reach the
# network. A key is 'module.function', 'Type.method' or 'Type' (every call on the type).
SKIPPED = {
    'C_sys.RestartGame': 'restarts the scripts',
    'C_sys.TestEngineCrash': 'crashes the program on purpose',
    'C_debug.ShowConsole': 'opens the console window',
    'CGLView': 'opens a window',
    'CChatWnd': 'opens the chat window',
    'C_sys.OpenUrl': 'opens the browser',
    'C_sys.OpenUrlInApp': 'opens a web view',
    'C_sys.OpenWebView': 'opens a web view',
    'C_sys.GetHostByName': 'the network (waits for the lookup)',
    'C_sys.GetHostByNameAsync': 'the network',
    'C_sys.DownLoadByQueue': 'the network',
    'C_sys.DownLoadByQueueBackground': 'the network',
    'C_net.Ping': 'the network',
    'CNetClient.Connect': 'the network',
    'CNetClient.ConnectAsync': 'the network',
    'CNet.ConnectAsync': 'the network',
    'CZNetSocket.ConnectTcp': 'the network',
    'CZNetSocket.ConnectUdp': 'the network',
    'CDownloader.PerformDownload': 'the network',
    'CDownloader.StartDownloadSDK': 'the network',
    'CHttpRequestObject.SendRequest': 'the network',
    'CSpeechHttpEngine.Download': 'the network',
    'CSpeechHttpEngine.Upload': 'the network',
    'C_voice.AudioEngine_PlayAudioFromNet': 'the network',
}

# A call slower than this (seconds) is reported: a game would stall on it.
SLOW = 10.0


def engine_modules():
    return sorted((name, module) for name, module in sys.modules.items()
                  if name.startswith('C_') and isinstance(module, types.ModuleType))


def split_top(text):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif c == ',' and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts if p.strip()]


# A doc's signature line cut into what its brackets hold and what follows them, or None.
def signature_line(doc):
    line = (doc or '').strip().partition('\n')[0]
    open_ = line.find('(')
    if open_ < 0:
        return None
    depth = 0
    for close in range(open_, len(line)):
        depth += {'(': 1, ')': -1}.get(line[close], 0)
        if depth == 0:
            break
    return line[open_ + 1:close].strip(), line[close + 1:]


# The parameters of a doc's signature line as [(name, type, has default)], a name left empty
# for those given by position only (before a '/' or without a name), and whether more may
# follow (*args or an unlisted '(...)').
def named_parameters(doc):
    cut = signature_line(doc)
    if cut is None or cut[0] == '...':
        return [], True
    found, more = [], False
    for part in split_top(cut[0]):
        if part == '/':
            found = [('', kind, default) for _, kind, default in found]
            continue
        if part.startswith('*') or part == '...':
            more = True
            break
        name, colon, rest = part.partition(':')
        kind, equals, _ = (rest if colon else '').partition('=')
        found.append((name.strip() if colon else '', kind.strip(), bool(equals) or '=' in name))
    return found, more


# The parameters as [(type, optional)], and whether more may follow.
def parameters(doc):
    found, more = named_parameters(doc)
    return [(kind, default) for _, kind, default in found], more


class Values:
    def __init__(self, walk):
        self.walk = walk
        self.foreign = []

    # A value of the parameter's type that a game would pass.
    def valid(self, kind):
        word = kind.split(' ')[0].split('[')[0]
        if kind.startswith('('):
            return tuple(1.0 for _ in split_top(kind[1:-1]))
        simple = {'int': 1, 'float': 1.0, 'bool': True, 'str': 'a', 'bytes': b'a', 'list': [], 'dict': {},
                  'tuple': (1.0, 1.0, 1.0)}
        if word in simple:
            return simple[word]
        return self.walk.instances.get(word)

    # The wrong values tried in one place: missing objects and wrong types, ints past 32 and 64
    # bits, negative sizes and indices, NaN and infinities, empty and very long texts, objects of
    # other bound classes and a wrapper whose engine object is gone.
    def wrong(self, kind):
        word = kind.split(' ')[0].split('[')[0]
        values = [None, 'x', 1.5, [1, 2], -1, -2 ** 31, 2 ** 31, 2 ** 32, 2 ** 64, -2 ** 63 - 1,
                  math.nan, math.inf, -math.inf, '', 'x' * 65536]
        values += self.foreign
        values.append(self.walk.dead_of(word) or self.walk.dead_of('CNode'))
        return values


class Walker:
    def __init__(self, progress):
        self.progress = os.open(progress, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        self.calls = 0
        self.faults = []
        self.slow = []
        self.kept = []  # the answers of a type's calls, dropped after its walk
        self.instances = {}
        self.dead = {}
        self.seen = set()
        self.values = Values(self)
        self.types = {}

    # One call: where names it for the progress file and the fault list.
    def call(self, where, function, args, kwargs=None):
        os.write(self.progress, (where + '\n').encode('utf-8', 'replace'))
        self.calls += 1
        start = time.monotonic()
        try:
            answer = function(*args, **(kwargs or {}))
            self.kept.append(answer)
        except SystemError as error:
            self.faults.append('%s: SystemError: %s' % (where, error))
        except Exception:
            pass
        except BaseException as error:
            self.faults.append('%s: %s' % (where, type(error).__name__))
        spent = time.monotonic() - start
        if spent > SLOW:
            self.slow.append('%s: %.1f s' % (where, spent))

    def skipped(self, *keys):
        return any(key in SKIPPED for key in keys)

    # An instance of the type made as its doc says (or with no arguments), or None.
    def make(self, kind):
        doc = (kind.__doc__ or '').strip()
        params, _ = parameters(doc)
        args = [self.values.valid(k) for k, optional in params if not optional]
        head = doc.partition('(')[0]
        makers = []
        if '.' in head and not head.startswith('('):
            factory = getattr(kind, head.split('.')[-1], None)
            if factory:
                makers.append(factory)
        makers.append(kind)
        for maker in makers:
            for tried in (args, []):
                try:
                    made = maker(*tried)
                except Exception:
                    continue
                if made is not None and isinstance(made, kind):
                    return made
        return None

    def dead_of(self, name):
        if name in self.dead:
            return self.dead[name]
        kind = self.types.get(name)
        made = self.make(kind) if kind else None
        if made is not None and hasattr(made, 'Destroy'):
            try:
                made.Destroy()
            except Exception:
                made = None
        else:
            made = None
        self.dead[name] = made
        return made

    # Every wrong call of one callable whose doc lists params; brief: the shorter set for a
    # method already called on another type.
    def wrong_calls(self, where, function, doc, brief=False):
        params, more = parameters(doc)
        valid = [self.values.valid(k) for k, _ in params]
        required = sum(1 for _, optional in params if not optional)
        if required or more:
            self.call(where + ' ()', function, [])
        self.call(where + ' (too many)', function, valid + [None] * (12 if more else 1))
        places = list(params) if params else ([('object', False)] if more else [])
        for i, (kind, _) in enumerate(places):
            values = self.values.wrong(kind)
            if brief:
                values = [None, -1, math.nan, values[-1]]
            for n, value in enumerate(values):
                args = valid[:i] + [value] + valid[i + 1:]
                self.call('%s arg %d value %d' % (where, i, n), function, args)
        if not brief:
            self.call(where + ' (unknown keyword)', function, valid, {'noSuchArgument': 1})

    # The type's methods not skipped, as (name, doc, called on the type).
    def methods(self, name, kind):
        for method in sorted(vars(kind)):
            entry = vars(kind)[method]
            if method.startswith('__') or not (isinstance(entry, METHOD_KINDS) or isinstance(entry, staticmethod)):
                continue
            if self.skipped(name + '.' + method, '*.' + method):
                continue
            static = isinstance(entry, (staticmethod, types.BuiltinFunctionType, types.ClassMethodDescriptorType))
            yield method, getattr(entry, '__doc__', None) or '', static

    def walk_type(self, module_name, name, kind):
        if self.skipped(name):
            return
        where = '%s.%s' % (module_name, name)
        self.wrong_calls(where + '()', kind, kind.__doc__)
        live = self.make(kind)
        dead = self.dead_of(name)
        if live is not None:
            self.instances[name] = live
            self.kept.append(live)
        for method, doc, static in self.methods(name, kind):
            key = (method, doc)
            brief = key in self.seen
            self.seen.add(key)
            target = getattr(kind, method) if static else None
            if static:
                self.wrong_calls('%s.%s' % (where, method), target, doc, brief)
                continue
            if live is not None:
                self.wrong_calls('%s.%s' % (where, method), getattr(live, method), doc, brief)
            if dead is not None:
                params, _ = parameters(doc)
                args = [self.values.valid(k) for k, optional in params if not optional]
                self.call('%s.%s (gone)' % (where, method), getattr(dead, method), args)
        self.kept = []
        gc.collect()

    # The modules' functions and types not skipped, as (module name, name, value); every type is
    # known to the walker first.
    def entries(self):
        modules = engine_modules()
        for module_name, module in modules:
            for name, value in vars(module).items():
                if isinstance(value, type) and not name.startswith('__'):
                    self.types[name] = value
        for module_name, module in modules:
            for name in sorted(vars(module)):
                value = getattr(module, name)
                if name.startswith('__'):
                    continue
                if isinstance(value, types.BuiltinFunctionType):
                    if not self.skipped('%s.%s' % (module_name, name)):
                        yield module_name, name, value
                elif isinstance(value, type) and not self.skipped(name):
                    yield module_name, name, value

    def run(self):
        entries = list(self.entries())
        # Objects of other bound classes, for arguments that want something else.
        for name in ('CMatrix', 'CUTF8String'):
            if name in self.types:
                made = self.make(self.types[name])
                if made is not None:
                    self.values.foreign.append(made)
        for module_name, name, value in entries:
            if isinstance(value, type):
                self.walk_type(module_name, name, value)
            else:
                self.wrong_calls('%s.%s' % (module_name, name), value, value.__doc__)
        self.kept = []
        gc.collect()
        return self


# The argument errors' printed traces would fill the output; the exceptions are what count.
def quietly(run):
    stderr = sys.stderr
    sys.stderr = open(os.devnull, 'w')
    try:
        return run()
    finally:
        sys.stderr.close()
        sys.stderr = stderr


def walk(progress):
    return quietly(Walker(progress).run)
