#!/usr/bin/env python3
"""Checks that the modules under src/ stand on their floors.

Every module is a folder under src/ (its subfolders belong to it), and the modules stand on
floors: a file includes only from its own floor or below, and no two modules include each
other, not even through others (no include cycle). Includes are written from src/
("common/numbers.h", "cad/cad.h"), so the first part of a quoted include names the module it
comes from; a quoted include that names no module fails too (a generated .moc file aside).

    check_layering.py SRC_DIR     prints each fault and exits 1 when there is one
    check_layering.py --self-test checks the checker on a small tree with known faults
"""
import os
import re
import sys
import tempfile

FLOORS = [
    ["common"],
    ["cad", "help", "update"],
    ["condition_diagram", "tray_layout", "plate_by_plate", "graphical", "shortcut"],
    ["app"],
]
FLOOR = {module: level for level, modules in enumerate(FLOORS) for module in modules}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".ui")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def includes_by_file(src):
    """(file relative to src, its module, [included paths]) for every source file."""
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            yield rel, rel.split("/")[0], INCLUDE.findall(text)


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


def check(src):
    """The faults of the tree as lines of text."""
    faults = []
    edges = {}
    for rel, module, included in includes_by_file(src):
        if module not in FLOOR:
            faults.append("%s: the folder %s is no module with a floor" % (rel, module))
            continue
        for inc in included:
            target = inc.split("/")[0]
            if inc.endswith(".moc"):
                continue
            if "/" not in inc or target not in FLOOR:
                faults.append('%s: "%s" is not written from src/ (no module named)' % (rel, inc))
                continue
            if FLOOR[target] > FLOOR[module]:
                faults.append('%s: includes "%s" from %s, a higher floor than %s'
                              % (rel, inc, target, module))
            if target != module:
                edges.setdefault(module, set()).add(target)
    cycle = find_cycle(edges)
    if cycle:
        faults.append("include cycle between modules: " + " -> ".join(cycle))
    return faults


def self_test():
    """The checker finds an upward include, a cycle on one floor and an include not written
    from src/, and passes a clean tree."""
    files = {
        "common/a.h": '#include "common/b.h"\n',
        "common/b.h": "",
        "cad/c.h": '#include "common/a.h"\n',
        "app/m.cpp": '#include "cad/c.h"\n#include "graphical/g.h"\n#include "m.moc"\n',
        "graphical/g.h": '#include "cad/c.h"\n',
    }
    bad = {
        "upward": ({"common/a.h": '#include "cad/c.h"\n'}, "a higher floor"),
        "cycle": ({"graphical/g.h": '#include "shortcut/s.h"\n',
                   "shortcut/s.h": '#include "graphical/g.h"\n'}, "include cycle"),
        "not from src": ({"cad/c.h": '#include "c2.h"\n'}, "not written from src/"),
        "stray folder": ({"misc/x.h": ""}, "no module"),
    }
    ok = True

    def run(tree):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in tree.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            return check(root)

    clean = run(files)
    if clean:
        print("self-test: the clean tree was refused:", clean)
        ok = False
    for name, (change, expected) in bad.items():
        faults = run(dict(files, **change))
        if not any(expected in f for f in faults):
            print("self-test: %s not found (%s)" % (name, faults))
            ok = False
    return ok


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print(__doc__)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
