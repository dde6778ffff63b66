#!/usr/bin/env python3
"""Lists the texts the firmware passes to _tr, for translators.

    tools/list_texts.py [--src DIR]             the texts, one a line, as a
                                                language file writes them
    tools/list_texts.py --template [--src DIR]  a language file to fill in:
                                                each text and an empty line
    tools/list_texts.py --check FILE [--src DIR]
                                                the texts FILE lacks or leaves
                                                empty, and texts of the code
                                                that share a lookup hash (only
                                                one of them can be translated);
                                                exit code 1 if any

Texts are found as _tr("...") with one or more adjacent string literals, and
as _tr_noop("...") where a text reaches _tr from a table or a helper. In
a language file a line ":TEXT" holds the English text and the next line its
translation; backslash-n and backslash-t stand for a line feed and a tab.
"""
import argparse
import os
import re
import sys

CALL = re.compile(r'\b_tr(?:_noop)?\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\)')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
C_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', "'": "'", '?': '?',
             '0': '\0', 'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v'}


def c_unescape(body):
    out, i = [], 0
    raw = body.encode('utf-8')
    while i < len(raw):
        c = raw[i:i + 1]
        if c == b'\\' and i + 1 < len(raw):
            nxt = chr(raw[i + 1])
            if nxt == 'x':
                m = re.match(rb'[0-9a-fA-F]+', raw[i + 2:])
                out.append(bytes([int(m.group(0), 16) & 0xFF]))
                i += 2 + len(m.group(0))
                continue
            out.append(C_ESCAPES.get(nxt, nxt).encode('utf-8'))
            i += 2
            continue
        out.append(c)
        i += 1
    return b''.join(out).decode('utf-8', errors='replace')


def file_form(text):
    """A text as a language file line holds it."""
    return text.replace('\n', '\\n').replace('\t', '\\t')


def file_unescape(line):
    """A language file line as the firmware reads it."""
    line = re.split(r'[\r\n]', line, maxsplit=1)[0]
    return re.sub(r'\\([nt])', lambda m: '\n' if m.group(1) == 'n' else '\t', line)


def fnv_16(text):
    """The firmware's lookup hash: 32-bit FNV-1 folded to 16 bits."""
    h = 2166136261
    for b in text.encode('utf-8'):
        h = (h * 16777619) & 0xFFFFFFFF
        h ^= b
    return (h & 0xFFFF) ^ (h >> 16)


def hash_clashes(texts):
    seen, clashes = {}, []
    for t in texts:
        h = fnv_16(t)
        if h in seen:
            clashes.append((seen[h], t))
        else:
            seen[h] = t
    return clashes


def source_texts(src):
    texts = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            with open(os.path.join(root, name), encoding='utf-8') as f:
                code = f.read()
            for call in CALL.finditer(code):
                text = ''.join(c_unescape(m.group(1)) for m in LITERAL.finditer(call.group(1)))
                if text not in texts:
                    texts.append(text)
    return texts


def translations(path):
    """English text -> translation, as the firmware would load them."""
    with open(path, encoding='utf-8-sig') as f:
        lines = f.read().split('\n')
    table = {}
    i = 0
    while i < len(lines):
        if lines[i].startswith(':') and i + 1 < len(lines):
            table.setdefault(file_unescape(lines[i][1:]), file_unescape(lines[i + 1]))
            i += 2
        else:
            i += 1
    return table


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description='Texts the firmware passes to _tr.')
    parser.add_argument('--src', default=os.path.join(here, '..', 'src'))
    group = parser.add_mutually_exclusive_group()
    group.add_argument('--check', metavar='FILE')
    group.add_argument('--template', action='store_true')
    args = parser.parse_args()

    texts = source_texts(args.src)
    if args.check:
        table = translations(args.check)
        missing = [t for t in texts if not table.get(t)]
        for t in missing:
            print('missing: ' + file_form(t))
        clashes = hash_clashes(texts)
        for a, b in clashes:
            print('same hash: %s | %s' % (file_form(a), file_form(b)))
        return 1 if missing or clashes else 0
    for t in texts:
        print(':' + file_form(t) if args.template else file_form(t))
        if args.template:
            print()
    return 0


if __name__ == '__main__':
    sys.exit(main())
