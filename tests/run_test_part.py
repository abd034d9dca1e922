#!/usr/bin/env python3
"""Runs one part of a Qt Test executable, so that CTest can run its parts side by side.

Usage: run_test_part.py EXECUTABLE PART PARTS

The executable lists its test functions' data rows (-datatags); part PART (1 to PARTS) runs
every PARTS-th of them, starting with row PART, in one process of the executable. The rows
are dealt out in the order the executable lists them, so neighbouring rows, which tend to
cost alike, land in different parts, and a row added to a table is run by one part without
any further change. Together the parts run every row once. Functions without data rows are
dealt out like rows. The exit code is the executable's.
"""

import subprocess
import sys


def rows_of(executable):
    """The executable's rows as Qt Test names them on its command line: function:tag."""
    listing = subprocess.run(
        [executable, "-datatags"], stdout=subprocess.PIPE, check=True, text=True
    )
    rows = []
    for line in listing.stdout.splitlines():
        # "TestClass function tag", the tag possibly with blanks; "TestClass function" for a
        # function without data rows.
        fields = line.split(" ", 2)
        if len(fields) < 2:
            continue
        name = fields[1] if len(fields) == 2 else fields[1] + ":" + fields[2]
        if name not in rows:
            rows.append(name)
    return rows


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    executable = sys.argv[1]
    part, parts = int(sys.argv[2]), int(sys.argv[3])
    if not 1 <= part <= parts:
        sys.exit(f"part {part} of {parts}: no such part")
    rows = rows_of(executable)
    if not rows:
        sys.exit(f"{executable} lists no test functions")
    mine = rows[part - 1 :: parts]
    if not mine:
        # Fewer rows than parts; without names the executable would run everything.
        print(f"part {part} of {parts}: no rows ({len(rows)} in all)")
        return 0
    print(f"part {part} of {parts}: {len(mine)} of {len(rows)} rows", flush=True)
    return subprocess.run([executable, *mine]).returncode


if __name__ == "__main__":
    sys.exit(main())
