# What the script reference learns by trying the types in the running program: which
# constructors report a wrong argument themselves (and the label they print) instead of raising.
import C_debug

EXCEPTION_MARK = "<class 'Exception'>: "


class _Wrong:
    pass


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
