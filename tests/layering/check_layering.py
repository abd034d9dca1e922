#!/usr/bin/env python3
"""Checks that the modules under src/ include only what ARCHITECTURE.md's table lets them.

The table of modules in ARCHITECTURE.md (the one headed "| module | floor | may include |")
is the one list of rules: each row names a module (a folder under src/, `cad/engine` being a
module of its own inside `cad`) and the modules its files may include, besides its own. The
check reads that table and finds:

- a quoted include of a module that the including module's row does not list;
- a quoted include that names no module (includes are written from src/: "common/numbers.h",
  "cad/sketch.h"; a generated .moc file aside);
- an angle-bracket include of one of the project's own headers (<common/board.h>);
- a folder under src/ that the table does not name;
- an include cycle between modules, even one the table's rows would allow.

    check_layering.py SRC_DIR ARCHITECTURE_MD   prints each fault and exits 1 when there is one
    check_layering.py --self-test               checks the checker on small trees with known faults
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".ui")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>", re.MULTILINE)
TABLE_HEAD = re.compile(r"^\|\s*module\s*\|\s*floor\s*\|\s*may include\s*\|\s*$")
NAME = re.compile(r"`([^`]+)`")


def read_rules(architecture_text):
    """{module: set of modules it may include} from the module table of ARCHITECTURE.md.
    Only names in backticks count; a row whose module is not a folder name (the programs in
    tools/) is kept, and the check simply finds no files of it under src/."""
    rules = {}
    lines = architecture_text.splitlines()
    for start, line in enumerate(lines):
        if TABLE_HEAD.match(line.strip()):
            break
    else:
        raise ValueError('ARCHITECTURE.md holds no table headed "| module | floor | may include |"')
    for line in lines[start + 2:]:
        line = line.strip()
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if len(cells) != 3:
            raise ValueError("a row of the module table has %d cells: %s" % (len(cells), line))
        modules = NAME.findall(cells[0])
        allowed = set(NAME.findall(cells[2]))
        for module in modules:
            rules[module] = allowed
    if not rules:
        raise ValueError("the module table of ARCHITECTURE.md has no rows")
    return rules


def module_of(path, modules):
    """The module a path below src/ belongs to: its longest leading folder that is a module."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in modules:
            return candidate
    return None


def includes_by_file(src):
    """(file relative to src, [quoted includes], [angle-bracket includes]) for every source file."""
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            yield rel, QUOTED.findall(text), ANGLED.findall(text)


def find_cycle(edges):
    """One include cycle between modules as a list of modules, or None."""
    state = {}
    stack = []

    def visit(module):
        state[module] = "open"
        stack.append(module)
        for target in sorted(edges.get(module, ())):
            if state.get(target) == "open":
                return stack[stack.index(target):] + [target]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        stack.pop()
        state[module] = "done"
        return None

    for module in sorted(edges):
        if module not in state:
            found = visit(module)
            if found:
                return found
    return None


def check(src, rules):
    """The faults of the tree as lines of text."""
    faults = []
    edges = {}
    top_folders = {m.split("/")[0] for m in rules}
    for rel, quoted, angled in includes_by_file(src):
        module = module_of(rel, rules)
        if module is None:
            faults.append("%s: the folder %s is no module of the table" % (rel, rel.split("/")[0]))
            continue
        for inc in angled:
            if inc.split("/")[0] in top_folders and "/" in inc:
                faults.append('%s: <%s> is one of the project\'s own headers: include it as "%s"'
                              % (rel, inc, inc))
        for inc in quoted:
            if inc.endswith(".moc"):
                continue
            target = module_of(inc, rules) if "/" in inc else None
            if target is None:
                faults.append('%s: "%s" is not written from src/ (no module named)' % (rel, inc))
                continue
            if target == module:
                continue
            if target not in rules[module]:
                faults.append('%s: includes "%s" from %s, which %s may not include'
                              % (rel, inc, target, module))
            edges.setdefault(module, set()).add(target)
    cycle = find_cycle(edges)
    if cycle:
        faults.append("include cycle between modules: " + " -> ".join(cycle))
    return faults


SELF_TEST_TABLE = """
| module | floor | may include |
|---|---|---|
| `app` | 3 | `tab1`, `tab2`, `help`, `update`, `cad`, `common` |
| `tab1`, `tab2` | 2 | `cad`, `common` |
| `cad` | 1 | `common` |
| `cad/engine` | 1 | `cad`, `common` |
| `help`, `update` | 1 | `common` |
| `common` | 0 | Qt and the system libraries only |
"""


def self_test():
    """The checker refuses each kind of fault on a small tree and passes the clean tree."""
    rules = read_rules(SELF_TEST_TABLE)
    files = {
        "common/a.h": '#include "common/b.h"\n#include <QString>\n',
        "common/b.h": "",
        "cad/c.h": '#include "common/a.h"\n',
        "cad/engine/e.h": '#include "cad/c.h"\n#include "cad/engine/f.h"\n',
        "cad/engine/f.h": "",
        "help/h.h": '#include "common/a.h"\n',
        "update/u.h": "",
        "app/m.cpp": '#include "cad/c.h"\n#include "tab1/g.h"\n#include "help/h.h"\n'
                     '#include "m.moc"\n',
        "tab1/g.h": '#include "cad/c.h"\n',
        "tab2/s.h": '#include "common/a.h"\n',
    }
    bad = {
        "upward": ({"common/a.h": '#include "cad/c.h"\n'}, "common may not include"),
        "a tab including another tab": ({"tab2/s.h": '#include "tab1/g.h"\n'},
                                        "tab2 may not include"),
        "a tab including the engine": ({"tab1/g.h": '#include "cad/engine/e.h"\n'},
                                       "tab1 may not include"),
        "the shell including the engine": ({"app/x.cpp": '#include "cad/engine/f.h"\n'},
                                           "app may not include"),
        "cad including update": ({"cad/c.h": '#include "update/u.h"\n'}, "cad may not include"),
        "a tab including help": ({"tab1/g.h": '#include "help/h.h"\n'}, "tab1 may not include"),
        "angle-bracket own header": ({"tab1/g.h": "#include <common/a.h>\n"},
                                     "one of the project's own headers"),
        "not from src": ({"cad/c.h": '#include "c2.h"\n'}, "not written from src/"),
        "stray folder": ({"misc/x.h": ""}, "no module"),
    }
    ok = True

    def run(tree, table_rules):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in tree.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            return check(root, table_rules)

    clean = run(files, rules)
    if clean:
        print("self-test: the clean tree was refused:", clean)
        ok = False
    for name, (change, expected) in bad.items():
        faults = run(dict(files, **change), rules)
        if not any(expected in f for f in faults):
            print("self-test: %s not found (%s)" % (name, faults))
            ok = False
    # The cycle rule needs a table that allows both directions to be tested on its own.
    loose = dict(rules, cad={"cad/engine", "common"})
    faults = run(dict(files, **{"cad/c.h": '#include "cad/engine/f.h"\n'}), loose)
    if not any("include cycle" in f for f in faults):
        print("self-test: a cycle the table allows was not found (%s)" % faults)
        ok = False
    for name, text in {"no table": "# nothing here\n",
                       "a row of two cells": SELF_TEST_TABLE.replace("| `cad` | 1 |", "| `cad` |")
                       }.items():
        try:
            read_rules(text)
            print("self-test: a table with %s was read" % name)
            ok = False
        except ValueError:
            pass
    return ok


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 3 or not os.path.isdir(argv[1]) or not os.path.isfile(argv[2]):
        print(__doc__)
        return 2
    with open(argv[2], encoding="utf-8") as f:
        rules = read_rules(f.read())
    faults = check(argv[1], rules)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
