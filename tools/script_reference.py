# The script reference, written from the running program's modules: every C_ module's
# functions, constants and types, each method with the doc string its binding table gives.
# Run inside the program by tools/script-reference.sh; write(folder) makes one Markdown file
# per module and an index, and answers the problems found (docs that do not fit their entries).
import os
import sys
import types

import script_reference_probe as probe

INDEX = 'README.md'
BASE_TYPE = 1 << 10  # Py_TPFLAGS_BASETYPE: scripts may subclass the type
METHOD_KINDS = (types.MethodDescriptorType, types.BuiltinFunctionType, types.ClassMethodDescriptorType)


def engine_modules():
    return sorted((name, module) for name, module in sys.modules.items()
                  if name.startswith('C_') and isinstance(module, types.ModuleType))


def doc_of(name, entry):
    doc = getattr(entry, '__doc__', None) or ''
    if isinstance(entry, staticmethod):
        doc = entry.__func__.__doc__ or ''
    doc = doc.strip()
    if not doc:
        return name + '(...)', ''
    signature, _, line = doc.partition('\n')
    return signature, ' '.join(line.split())


def methods_of(kind):
    found = {}
    for name, entry in vars(kind).items():
        if name.startswith('__'):
            continue
        if isinstance(entry, METHOD_KINDS) or isinstance(entry, staticmethod):
            found[name] = doc_of(name, entry)
    return found


def attributes_of(kind):
    return sorted(name for name, entry in vars(kind).items()
                  if not name.startswith('__') and isinstance(entry, (types.GetSetDescriptorType,
                                                                     types.MemberDescriptorType)))


def base_of(name, own, tables):
    # The other type whose every method this type has too, nearly all with the same doc, that
    # shares the most docs with it: its methods are listed there once, and those this type
    # answers otherwise here. A type that only shares method names beyond a common base (a
    # light's SetEnabled and a scissor node's) is not taken for a kind of the other.
    best, best_rank = None, None
    for other, (module, methods) in tables.items():
        if other == name or len(methods) < 5 or len(methods) >= len(own):
            continue
        same = sum(1 for method, doc in methods.items() if own.get(method) == doc)
        if all(method in own for method in methods) and same * 10 >= len(methods) * 9:
            # Of sets alike, the smaller set and then the shortest name is the plainest (CNode
            # rather than CCanvas).
            rank = (-same, len(methods), len(other), other)
            if best_rank is None or rank < best_rank:
                best, best_rank = other, rank
    return best


def anchor(name):
    return name.lower()


def entry_line(signature, line):
    text = '- `%s`' % signature
    return text + (' — ' + line if line else '')


def probed_facts(kind, methods):
    # What trying the type shows: how a wrong argument to its constructor comes out, and where
    # a new node of it is placed from.
    creation, _, description = (kind.__doc__ or '').strip().partition('\n')
    creation = creation or None
    creators = [(signature, getattr(kind, name)) for name, (signature, _) in sorted(methods.items())
                if name.startswith('Create') and isinstance(vars(kind).get(name), staticmethod)]
    label = probe.reported_label(kind)
    facts = [probe.wrong_argument_sentence(label)] if label else []
    placed = probe.placement(kind, creation, creators, description)
    return facts + ([placed] if placed else [])


def module_page(module_name, module, tables, facts):
    lines = ['# %s' % module_name, '', '[All modules](%s)' % INDEX, '']
    functions, constants, kinds = [], [], []
    for name in sorted(vars(module)):
        if name.startswith('__'):
            continue
        value = getattr(module, name)
        if isinstance(value, type):
            kinds.append(name)
        elif isinstance(value, types.BuiltinFunctionType):
            functions.append(entry_line(*doc_of(name, value)))
        elif isinstance(value, (int, float, str)) and not isinstance(value, bool):
            constants.append('- `%s = %r`' % (name, value))
    if functions:
        lines += ['## Functions', ''] + functions + ['']
    if constants:
        lines += ['## Constants', ''] + constants + ['']
    if kinds:
        lines += ['## Types', '']
    for name in kinds:
        key = '%s.%s' % (module_name, name)
        methods = tables[key][1]
        lines += ['### %s' % name, '']
        creation = (getattr(module, name).__doc__ or '').strip()
        if creation:
            made, _, line = creation.partition('\n')
            # "(by X, not by scripts)" names who makes a type scripts cannot make.
            how = 'Made %s' % made[1:-1] if made.startswith('(') else 'Made with `%s`' % made
            lines += [how + (': ' + ' '.join(line.split()) if line else '')]
            if made.startswith(name + '(') and getattr(module, name).__flags__ & BASE_TYPE:
                # Without the call the subclass's object has no engine object: a dead one.
                call = '%s.__init__(self)' % name if made == name + '()' else '%s.__init__(self, ...)` with them' % name
                lines[-1] += '%s A script subclass\'s `__init__` calls `%s%s.' % (
                    '' if lines[-1].endswith('.') else '.', call, '' if made != name + '()' else '`')
            lines += ['']
        lines += [fact + '.' for fact in facts.get(key, [])] + ([''] if facts.get(key) else [])
        base = base_of(key, methods, tables)
        listed = methods
        if base:
            base_module, base_name = base.split('.')
            page = '' if base_module == module_name else base_module + '.md'
            lines += ['Has every method of [%s](%s#%s), and:' % (base_name, page, anchor(base_name)), '']
            listed = {m: d for m, d in methods.items() if tables[base][1].get(m) != d}
        attributes = attributes_of(getattr(module, name))
        if attributes:
            lines += ['Attributes: ' + ', '.join('`%s`' % a for a in attributes), '']
        lines += [entry_line(*listed[m]) for m in sorted(listed)] or ['(no methods of its own)']
        lines += ['']
    return '\n'.join(lines)


def problems_in(tables, modules):
    found = []
    def check(where, signature):
        if 'do not match' in signature:
            found.append('%s: %s' % (where, signature))
    for key, (module, methods) in sorted(tables.items()):
        for method, (signature, line) in sorted(methods.items()):
            check('%s.%s' % (key, method), signature)
    for module_name, module in modules:
        for name in sorted(vars(module)):
            value = getattr(module, name)
            if isinstance(value, types.BuiltinFunctionType):
                check('%s.%s' % (module_name, name), doc_of(name, value)[0])
    return found


def write(folder):
    modules = engine_modules()
    tables = {}
    for module_name, module in modules:
        for name in sorted(vars(module)):
            value = getattr(module, name)
            if isinstance(value, type) and not name.startswith('__'):
                tables['%s.%s' % (module_name, name)] = (module_name, methods_of(value))
    probe.write_probe_image(os.path.join('..', 'Resources'))
    facts = {key: probed_facts(getattr(sys.modules[module], key.split('.')[1]), methods)
             for key, (module, methods) in tables.items()}
    os.makedirs(folder, exist_ok=True)
    index = ['# Script modules', '',
             'Made from the binding tables by `tools/script-reference.sh`; do not edit by hand.',
             'A signature shows each argument as `name: type` (or only its type where the table',
             'names none), `= value` after those that may be left out (by keyword too, unless a `/`',
             'follows them: the arguments before a `/` are given by position only), and the result',
             'after `->`. `(...)` marks an entry whose arguments the table does not list yet.', '',
             '[How a game is put together](../README.md)', '']
    for module_name, module in modules:
        with open(os.path.join(folder, module_name + '.md'), 'w') as out:
            out.write(module_page(module_name, module, tables, facts) + '\n')
        values = [getattr(module, name) for name in vars(module) if not name.startswith('__')]
        functions = sum(1 for value in values if isinstance(value, types.BuiltinFunctionType))
        kinds = sum(1 for value in values if isinstance(value, type))
        index.append('- [%s](%s.md): %d functions, %d types' % (module_name, module_name, functions, kinds))
    with open(os.path.join(folder, INDEX), 'w') as out:
        out.write('\n'.join(index) + '\n')
    return problems_in(tables, modules)
