#!/usr/bin/python3
"""The layering check on a small tree: what it refuses, and what it lets through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else None

# A tree of three layers and a test program. foundation exports platform_base to its users but
# keeps platform_secret to itself; platform_view sits above platform_base in the same folder,
# and toolkit_parts, in a folder of toolkit/, below toolkit.
FILES = {
    "platform/base/Base.h": "#pragma once\n#include <string>\n",
    "platform/base/Base.cpp": '#include "platform/base/Base.h"\n',
    "platform/secret/Secret.h": "#pragma once\n",
    "platform/secret/Secret.cpp": '#include "Secret.h"\n',
    "platform/view/View.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "platform/view/View.cpp": '#include "platform/view/View.h"\n',
    "foundation/Core.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "foundation/Core.cpp": '#include "foundation/Core.h"\n#include "platform/secret/Secret.h"\n',
    "toolkit/Widget.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/Widget.cpp": '#include "toolkit/Widget.h"\n#include "platform/base/Base.h"\n',
    "toolkit/parts/Part.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/parts/Part.cpp": '#include "toolkit/parts/Part.h"\n',
    "tests/support/Driver.h": "#pragma once\n",
    "tests/support/Driver.cpp": '#include "Driver.h"\n',
    "tests/foundation/Fixture.h": "#pragma once\n",
    "tests/foundation/CoreTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "foundation/Core.h"\n',
    "tests/toolkit/WidgetTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "toolkit/Widget.h"\n',
}

TARGETS = [
    ("platform_base", "STATIC_LIBRARY", "platform/base", ["Base.cpp"], [], []),
    ("platform_secret", "STATIC_LIBRARY", "platform/secret", ["Secret.cpp"], [], []),
    ("platform_view", "STATIC_LIBRARY", "platform/view", ["View.cpp"], ["platform_base"], ["platform_base"]),
    ("foundation", "STATIC_LIBRARY", "foundation", ["Core.cpp"],
     ["platform_base", "platform_secret", "Threads::Threads"],
     ["platform_base", "$<LINK_ONLY:platform_secret>"]),
    ("toolkit_parts", "STATIC_LIBRARY", "toolkit/parts", ["Part.cpp"], ["foundation"], ["foundation"]),
    ("toolkit", "STATIC_LIBRARY", "toolkit", ["Widget.cpp"], ["foundation", "toolkit_parts"], ["foundation"]),
    ("test_support", "STATIC_LIBRARY", "tests/support", ["Driver.cpp"], [], []),
    ("test_foundation", "EXECUTABLE", "tests/foundation", ["CoreTests.cpp"], ["foundation"], []),
    ("test_toolkit", "EXECUTABLE", "tests/toolkit", ["WidgetTests.cpp"], ["toolkit"], []),
]

# Lowest first: the writers in reports/export sit below the screens, their screen side above.
LAYERS = ["platform/base", "platform/secret", "platform/view", "foundation", "toolkit/parts", "toolkit",
          "reports/export", "screens", "reports/exportscreens"]


def append(relative, text):
    def apply(root):
        os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
        with open(os.path.join(root, relative), "a") as out:
            out.write(text)
    return apply


def both(*edits):
    return lambda root: [edit(root) for edit in edits]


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
            lines = ["\t".join(["layers"] + LAYERS)]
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
             append("screens/List.cpp", '#include "platform/secret/Secret.h"\n'), None, new_screens,
             'screens/List.cpp:1: includes "platform/secret/Secret.h"'),
            ("a link up to a higher library of the same top folder, its header included",
             append("platform/base/Base.cpp", '#include "platform/view/View.h"\n'),
             retarget("platform_base", links=["platform_view"]), (),
             "platform/base/CMakeLists.txt: platform_base links platform_view from platform/view/, "
             "a higher layer"),
            ("the same link is a cycle",
             append("platform/base/Base.cpp", '#include "platform/view/View.h"\n'),
             retarget("platform_base", links=["platform_view"]), (),
             "links go round in a cycle: platform_base -> platform_view -> platform_base"),
            ("a library in a subfolder takes its own place, not its parent's",
             None, retarget("toolkit_parts", links=["foundation", "toolkit"]), (),
             "toolkit/parts/CMakeLists.txt: toolkit_parts links toolkit from toolkit/, a higher layer"),
            ("two libraries of one folder linking each other",
             None, None, [("foundation_more", "STATIC_LIBRARY", "foundation", [], ["foundation_core"], []),
                          ("foundation_core", "STATIC_LIBRARY", "foundation", [], [], ["foundation_more"])],
             "links go round in a cycle: foundation_core -> foundation_more -> foundation_core"),
            ("a library in a folder the layers do not name",
             None, None, [("webserver", "STATIC_LIBRARY", "webserver", [], ["foundation"], [])],
             "webserver/CMakeLists.txt: webserver has no place in the layers"),
            ("writers placed below the screens, in a folder beside the screens' side of them",
             None, None, new_screens + [
                 ("reports_export", "STATIC_LIBRARY", "reports/export", [], ["foundation", "screens"], []),
                 ("reports_exportscreens", "STATIC_LIBRARY", "reports/exportscreens", [], ["reports_export"], [])],
             "reports/export/CMakeLists.txt: reports_export links screens from screens/, a higher layer"),
            ("a source folder whose name starts like a build tree's",
             append("foundation/builders/Steps.h", '#include "toolkit/Widget.h"\n'), None, (),
             'foundation/builders/Steps.h:1: includes "toolkit/Widget.h"'),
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
            ("a build tree inside a source folder",
             both(append("foundation/build-debug/CMakeCache.txt", ""),
                  append("foundation/build-debug/gen/Generated.h", '#include "toolkit/Widget.h"\n'))),
        ]
        for description, edit_files in cases:
            with self.subTest(description):
                self.assertEqual(self.run_check(edit_files), (0, ""))

    def test_a_library_in_a_subfolder_the_layers_do_not_name_takes_the_place_above_it(self):
        extra = [("foundation_extra", "STATIC_LIBRARY", "foundation/extra", ["Extra.cpp"], ["foundation"], [])]
        self.assertEqual(self.run_check(append("foundation/extra/Extra.cpp", '#include "foundation/Core.h"\n'),
                                        None, extra), (0, ""))


if __name__ == "__main__":
    unittest.main()
