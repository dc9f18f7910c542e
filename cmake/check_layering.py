#!/usr/bin/python3
"""Fails on any file the compiler reads for a target from a library the target does not link, on any file that
belongs to no target, on a library that compiles a file outside its folder, on any link up the layers or round a
cycle, and on any way a compile or a link reaches a file that the check does not follow: the README says the
rules, and what the check cannot see.

Usage: check_layering.py <source root> <build folder> [<cmake>]

It judges the build CMake generated into a Ninja tree, configured but not built: what each compile the build
runs reads, as the preprocessor only, on a first file including its forced includes and main file; what a file
reads on its own where its include may have been passed over (a file is opened once), where no command reads
it, or as the template of a file the build has not written yet; and what each target links, from CMake's file
API (.cmake/api/v1, asked by configuring again with <cmake> if need be), the link commands, and
layering/targets.txt.
"""

import sys

from layering.build import Build
from layering.faults import faults
from layering.links import Links
from layering.reading import Reading


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(*sys.argv[1:])
    Links(build).place()
    reading = Reading(build)
    reading.run()
    build.faults.update(dict.fromkeys(faults(build, reading.crossings)))
    if build.faults:
        # A byte of a file name that is not UTF-8 is told as \x and its value.
        told = [fault.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace") for fault in build.faults]
        print(*told, f"{len(told)} layering faults; layers, lowest first: {' '.join(build.layers)}",
              sep="\n", file=sys.stderr)
        return 1
    print(f"Layering holds for {len(build.kind)} targets in {len(set(build.libraries) | set(build.programs))} "
          f"folders, {len(reading.read)} files read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
