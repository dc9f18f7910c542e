#!/usr/bin/python3
"""The layering check on a small tree: what it refuses, and what it lets through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else None

# A tree of three layers and a test program. foundation exports platform_base to its users but
# keeps platform_secret to itself.
FILES = {
    "platform/base/Base.h": "#pragma once\n#include <string>\n",
    "platform/base/Base.cpp": '#include "platform/base/Base.h"\n',
    "platform/secret/Secret.h": "#pragma once\n",
    "platform/secret/Secret.cpp": '#include "Secret.h"\n',
    "foundation/Core.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "foundation/Core.cpp": '#include "foundation/Core.h"\n#include "platform/secret/Secret.h"\n',
    "toolkit/Widget.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/Widget.cpp": '#include "toolkit/Widget.h"\n#include "platform/base/Base.h"\n',
    "tests/support/Driver.h": "#pragma once\n",
    "tests/support/Driver.cpp": '#include "Driver.h"\n',
    "tests/foundation/Fixture.h": "#pragma once\n",
    "tests/foundation/CoreTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "foundation/Core.h"\n',
    "tests/toolkit/WidgetTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "toolkit/Widget.h"\n',
}

TARGETS = [
    ("platform_base", "STATIC_LIBRARY", "platform/base", ["Base.cpp"], [], []),
    ("platform_secret", "STATIC_LIBRARY", "platform/secret", ["Secret.cpp"], [], []),
    ("foundation", "STATIC_LIBRARY", "foundation", ["Core.cpp"],
     ["platform_base", "platform_secret", "Threads::Threads"],
     ["platform_base", "$<LINK_ONLY:platform_secret>"]),
    ("toolkit", "STATIC_LIBRARY", "toolkit", ["Widget.cpp"], ["foundation"], ["foundation"]),
    ("test_support", "STATIC_LIBRARY", "tests/support", ["Driver.cpp"], [], []),
    ("test_foundation", "EXECUTABLE", "tests/foundation", ["CoreTests.cpp"], ["foundation"], []),
    ("test_toolkit", "EXECUTABLE", "tests/toolkit", ["WidgetTests.cpp"], ["toolkit"], []),
]


def append(relative, text):
    return lambda root: open(os.path.join(root, relative), "a").write(text)


def retarget(name, **changes):
    def apply(targets):
        return [(t[0], t[1], t[2], t[3], changes.get("links", t[4]), changes.get("usage", t[5]))
                if t[0] == name else t for t in targets]
    return apply


class LayeringCheck(unittest.TestCase):
    def run_check(self, edit_files=None, edit_targets=None, extra_targets=()):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in FILES.items():
                os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
                with open(os.path.join(root, relative), "w") as out:
                    out.write(text)
            if edit_files:
                edit_files(root)
            targets = list(TARGETS) + list(extra_targets)
            if edit_targets:
                targets = edit_targets(targets)
            lines = ["layers\tplatform\tfoundation\ttoolkit\tscreens"]
            for name, kind, folder, sources, links, usage in targets:
                lines.append(f"target\t{name}\t{kind}\t{folder}")
                lines += [f"source\t{name}\t{root}/{folder}/{source}" for source in sources]
                lines += [f"link\t{name}\t{link}" for link in links]
                lines += [f"usage\t{name}\t{used}" for used in usage]
            map_path = os.path.join(root, "targets.txt")
            with open(map_path, "w") as out:
                out.write("\n".join(lines) + "\n")
            result = subprocess.run([sys.executable, CHECKER, map_path, root],
                                    capture_output=True, text=True)
            return result.returncode, result.stderr

    def test_the_tree_as_laid_holds(self):
        code, errors = self.run_check()
        self.assertEqual((code, errors), (0, ""))

    def test_each_fault_is_named_by_file_and_line(self):
        new_screens = [("screens", "STATIC_LIBRARY", "screens", ["List.cpp"], ["toolkit"], ["toolkit"])]
        cases = [
            ("upward include from the lowest layer",
             append("platform/base/Base.cpp", '#include "foundation/Core.h"\n'), None, (),
             'platform/base/Base.cpp:2: includes "foundation/Core.h" from foundation/'),
            ("upward include in a header, even one nothing compiles",
             append("foundation/Core.h", '#include "toolkit/Widget.h"\n'), None, (),
             'foundation/Core.h:3: includes "toolkit/Widget.h"'),
            ("a library kept private by the one that links it",
             append("toolkit/Widget.cpp", '#include "platform/secret/Secret.h"\n'), None, (),
             "toolkit/Widget.cpp:3: includes \"platform/secret/Secret.h\" from platform/secret/ "
             "(platform_secret), which toolkit does not link"),
            ("a sibling in the same layer that is not linked",
             append("platform/base/Base.h", '#include "platform/secret/Secret.h"\n'), None, (),
             "platform/base/Base.h:3:"),
            ("a test library used without linking it",
             append("tests/toolkit/WidgetTests.cpp", '#include "tests/support/Driver.h"\n'), None, (),
             "tests/toolkit/WidgetTests.cpp:3: includes \"tests/support/Driver.h\""),
            ("a link up the layers",
             None, retarget("foundation", links=["platform_base", "toolkit"]), (),
             "foundation/CMakeLists.txt: foundation links toolkit from toolkit/, a higher layer"),
            ("a new folder is checked with nothing declared but its target",
             lambda root: (os.makedirs(os.path.join(root, "screens")),
                           append("screens/List.cpp", '#include "platform/secret/Secret.h"\n')(root)),
             None, new_screens,
             'screens/List.cpp:1: includes "platform/secret/Secret.h"'),
        ]
        for description, edit_files, edit_targets, extra, expected in cases:
            with self.subTest(description):
                code, errors = self.run_check(edit_files, edit_targets, extra)
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)

    def test_what_the_links_allow_passes(self):
        cases = [
            ("a public link's own public links", append("toolkit/Widget.h", '#include "platform/base/Base.h"\n')),
            ("a header-only fixture of another test program",
             append("tests/toolkit/WidgetTests.cpp", '#include "tests/foundation/Fixture.h"\n')),
            ("system headers and files outside the tree", append("foundation/Core.cpp", "#include <vector>\n#include \"httplib.h\"\n")),
        ]
        for description, edit_files in cases:
            with self.subTest(description):
                self.assertEqual(self.run_check(edit_files), (0, ""))


if __name__ == "__main__":
    unittest.main()
