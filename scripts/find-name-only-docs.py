#!/usr/bin/env python3
"""Lists doc comments (///) of the kit's headers that only repeat the name of
the declaration below them: their words, split at camel case, are the name's
words, give or take "the", "a", "returns", "gets", "sets" and the like, and
the class prefix. With --selectors, also those that hold nothing but an
operation's full selector. Prints file:line, the comment and the declaration,
and the count on stderr. Run from the source root; exits 0 either way."""
import re
import subprocess
import sys

FILLER = {"the", "a", "an", "returns", "return", "gets", "get", "sets", "set", "is", "this", "of", "s",
          "whether", "it", "its", "value", "getter", "setter", "accessor", "property", "init",
          "initializer", "constructor", "destructor", "object", "instance", "class", "struct", "type",
          "enum", "creates", "makes"}
PREFIXES = {"vlt", "mivo", "kestrad", "quorelle"}
DECL = re.compile(r'^\s*(?:template\s*<[^>]*>\s*)?(?:(?:class|struct|enum(?:\s+class)?|using|namespace)\s+'
                  r'(?:VELOTRA\w*_EXPORT\s+)?(\w+)|(?:[\w:<>,\s\*&]+?[\s\*&])?~?(\w+)\s*\('
                  r'|(?:[\w:<>,\s\*&]+?\s)(\w+)\s*(?:[=;{\[]))')


def words(text):
    text = re.sub(r'([a-z0-9])([A-Z])', r'\1 \2', text)
    text = re.sub(r'([A-Z]+)([A-Z][a-z])', r'\1 \2', text)
    return [w.lower() for w in re.split(r'[^A-Za-z0-9]+', text) if w]


def meaningful(ws):
    return {w for w in ws if w not in FILLER}


def name_only(block, name, selectors):
    text = ' '.join(block)
    if '"' in text:
        return False  # a quoted key or text says what it does
    said = meaningful(words(text.replace("'s", "")))
    nw = words(name)
    if said and (said == meaningful(nw) or (nw and nw[0] in PREFIXES and said == meaningful(nw[1:]))):
        return True
    bare = text.replace('`', '').strip().rstrip('.')
    return selectors and re.fullmatch(r'[A-Za-z_][\w:]*', bare) is not None and \
        bare.split(':')[0].lower().startswith(name.lower()[:4])


def main():
    selectors = '--selectors' in sys.argv
    files = subprocess.run(['git', 'ls-files', '*.h'], capture_output=True, text=True, check=True).stdout.split()
    count = 0
    for path in files:
        lines = open(path, encoding='utf-8').read().split('\n')
        i = 0
        while i < len(lines):
            if not lines[i].strip().startswith('///'):
                i += 1
                continue
            j = i
            block = []
            while j < len(lines) and lines[j].strip().startswith('///'):
                block.append(lines[j].strip()[3:].strip())
                j += 1
            m = DECL.match(lines[j]) if j < len(lines) else None
            if m:
                name = next(g for g in m.groups() if g)
                if name_only(block, name, selectors):
                    count += 1
                    print(f"{path}:{i + 1}: {' / '.join(block)!r} -> {lines[j].strip()}")
            i = j
    print(count, file=sys.stderr)


if __name__ == '__main__':
    main()
