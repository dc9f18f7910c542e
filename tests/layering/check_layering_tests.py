#!/usr/bin/python3
"""The layering check on a small tree: what it refuses, and what it lets through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else None

# A tree of three layers and a test program. foundation exports platform_base and support_regex
# to its users but keeps platform_secret to itself; platform_view sits above platform_base in
# the same folder, and toolkit_parts, in a folder of toolkit/, below toolkit. Above them the
# writers of reports read a report through a header-only protocol library of its own folder;
# then the screens, a controller that links support_regex privately (foundation exports it to
# the controller as well), and the application, a library with its program beside it. The
# precompiled headers belong to targets with no folder of their own.
FILES = {
    "platform/base/Base.h": "#pragma once\n#include <string>\n",
    "platform/base/Base.cpp": '#include "platform/base/Base.h"\n',
    "platform/secret/Secret.h": "#pragma once\n",
    "platform/secret/Secret.cpp": '#include "Secret.h"\n',
    "platform/view/View.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "platform/view/View.cpp": '#include "platform/view/View.h"\n',
    "support/regex/Regex.h": "#pragma once\n",
    "support/regex/Regex.cpp": '#include "support/regex/Regex.h"\n',
    "foundation/Core.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "foundation/Core.cpp": '#include "foundation/Core.h"\n#include "platform/secret/Secret.h"\n',
    "toolkit/Widget.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/Widget.cpp": '#include "toolkit/Widget.h"\n#include "platform/base/Base.h"\n',
    "toolkit/parts/Part.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/parts/Part.cpp": '#include "toolkit/parts/Part.h"\n',
    "reports/xls/Sheet.h": '#pragma once\n#include "foundation/Core.h"\n',
    "reports/xls/Sheet.cpp": '#include "reports/xls/Sheet.h"\n',
    "reports/csv/Csv.cpp": '#include "foundation/Core.h"\n',
    "reports/exportprotocol/ReportProtocol.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "reports/export/XlsExport.h":
        '#pragma once\n#include "reports/exportprotocol/ReportProtocol.h"\n#include "reports/xls/Sheet.h"\n',
    "reports/export/XlsExport.cpp": '#include "reports/export/XlsExport.h"\n',
    "reports/pdf/PdfExport.h": '#pragma once\n#include "reports/exportprotocol/ReportProtocol.h"\n',
    "reports/pdf/PdfExport.cpp": '#include "reports/pdf/PdfExport.h"\n',
    "screens/List.h": '#pragma once\n#include "toolkit/Widget.h"\n',
    "screens/List.cpp": '#include "screens/List.h"\n',
    "Controller/VisualStudio/Solution.h": '#pragma once\n#include "screens/List.h"\n',
    "Controller/VisualStudio/Solution.cpp":
        '#include "Controller/VisualStudio/Solution.h"\n#include "support/regex/Regex.h"\n',
    "app/App.h": "#pragma once\n",
    "app/App.cpp": '#include "app/App.h"\n#include "Controller/VisualStudio/Solution.h"\n'
                   '#include "reports/export/XlsExport.h"\n#include "reports/pdf/PdfExport.h"\n',
    "app/main.cpp": '#include "app/App.h"\n',
    "cmake/pch/library.h": "#include <string>\n",
    "cmake/pch/test.h": '#include <string>\n#include "platform/base/Base.h"\n',
    "build/CMakeCache.txt": "",
    "build/pch/library_pch.cpp": "// The anchor of a precompiled header.\n",
    "build/tests/support/test_pch.cpp": "// The anchor of a precompiled header.\n",
    "tests/support/Driver.h": "#pragma once\n",
    "tests/support/Driver.cpp": '#include "Driver.h"\n',
    "tests/foundation/Fixture.h": "#pragma once\n",
    "tests/foundation/CoreTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "foundation/Core.h"\n',
    "tests/toolkit/WidgetTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "toolkit/Widget.h"\n',
}

# (name, type, folder, sources (from the folder, or from the root when they start with /),
#  links, usage[, include folders]). A private link is in the usage as $<LINK_ONLY:...>, as CMake
# writes it; a link written in another folder's listfile comes between "::@(<id>)" and "::@".
# Include folders are (include or include_usage, folder from the root); every target has none
# but the root, which the check looks in anyway.
TARGETS = [
    ("library_pch", "OBJECT_LIBRARY", ".", ["/build/pch/library_pch.cpp"], [], []),
    ("platform_base", "STATIC_LIBRARY", "platform/base", ["Base.cpp"], [], []),
    ("platform_secret", "STATIC_LIBRARY", "platform/secret", ["Secret.cpp"], [], []),
    ("platform_view", "STATIC_LIBRARY", "platform/view", ["View.cpp"], ["platform_base"], ["platform_base"]),
    ("support_regex", "STATIC_LIBRARY", "support/regex", ["Regex.cpp"], [], []),
    ("foundation", "STATIC_LIBRARY", "foundation", ["Core.cpp"],
     ["platform_base", "support_regex", "platform_secret", "Threads::Threads"],
     ["platform_base", "support_regex", "$<LINK_ONLY:platform_secret>"]),
    ("toolkit_parts", "STATIC_LIBRARY", "toolkit/parts", ["Part.cpp"], ["foundation"], ["foundation"]),
    ("toolkit", "STATIC_LIBRARY", "toolkit", ["Widget.cpp"], ["foundation", "toolkit_parts"], ["foundation"]),
    ("reports_xls", "STATIC_LIBRARY", "reports/xls", ["Sheet.cpp"], ["foundation"], ["foundation"]),
    ("reports_csv", "STATIC_LIBRARY", "reports/csv", ["Csv.cpp"], ["foundation"], ["$<LINK_ONLY:foundation>"]),
    ("reports_export_protocol", "INTERFACE_LIBRARY", "reports/exportprotocol", [], [], ["platform_base"]),
    ("reports_export", "STATIC_LIBRARY", "reports/export", ["XlsExport.cpp"],
     ["reports_export_protocol", "reports_xls"], ["reports_export_protocol", "reports_xls"]),
    ("reports_pdf", "STATIC_LIBRARY", "reports/pdf", ["PdfExport.cpp"],
     ["reports_export_protocol"], ["reports_export_protocol"]),
    ("screens", "STATIC_LIBRARY", "screens", ["List.cpp"], ["toolkit"], ["toolkit"]),
    ("controller_visualstudio", "STATIC_LIBRARY", "Controller/VisualStudio", ["Solution.cpp"],
     ["screens", "support_regex"], ["screens", "$<LINK_ONLY:support_regex>"]),
    ("app", "STATIC_LIBRARY", "app", ["App.cpp"], ["controller_visualstudio", "reports_export", "reports_pdf"],
     ["controller_visualstudio", "reports_export", "reports_pdf"]),
    ("stelvane", "EXECUTABLE", "app", ["main.cpp"], ["app"], []),
    ("test_support", "STATIC_LIBRARY", "tests/support", ["Driver.cpp"], ["platform_base"], ["platform_base"]),
    ("test_pch", "OBJECT_LIBRARY", "tests/support", ["/build/tests/support/test_pch.cpp"], ["test_support"],
     ["$<LINK_ONLY:test_support>"]),
    ("test_foundation", "EXECUTABLE", "tests/foundation", ["CoreTests.cpp"], ["foundation"], []),
    ("test_toolkit", "EXECUTABLE", "tests/toolkit", ["WidgetTests.cpp"], ["toolkit"], []),
]
PRECOMPILED = [("library_pch", "cmake/pch/library.h"), ("test_pch", "cmake/pch/test.h")]

# Lowest first: the writers in reports/export sit below the screens, their screen side above.
LAYERS = ["platform/base", "platform/secret", "platform/view", "support/regex", "foundation", "toolkit/parts",
          "toolkit", "reports/xls", "reports/csv", "reports/exportprotocol", "reports/export", "reports/pdf",
          "screens", "forms", "reports/exportscreens", "Controller/VisualStudio", "app"]


def build_folder(root):
    """The tree's build folder, beside it."""
    return os.path.join(os.path.dirname(root), "build")


def append(relative, text):
    """Appends to a file of the tree, or of its build folder when the path starts with {build}."""
    def apply(root):
        path = os.path.join(root, relative.format(build=build_folder(root)))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a") as out:
            out.write(text)
    return apply


def both(*edits):
    return lambda root: [edit(root) for edit in edits]


def retarget(name, **changes):
    def apply(targets):
        return [(t[0], t[1], changes.get("folder", t[2]), changes.get("sources", t[3]), changes.get("links", t[4]),
                 changes.get("usage", t[5]), changes.get("includes", t[6] if len(t) > 6 else []))
                if t[0] == name else t for t in targets]
    return apply


def chain(*edits):
    def apply(targets):
        for edit in edits:
            targets = edit(targets)
        return targets
    return apply


def protocol_in(folder):
    """ReportProtocol.h and its library moved to the folder, the includes of it following."""
    def apply(root):
        old = "reports/exportprotocol/ReportProtocol.h"
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        os.rename(os.path.join(root, old), os.path.join(root, folder, "ReportProtocol.h"))
        for user in ("reports/export/XlsExport.h", "reports/pdf/PdfExport.h"):
            with open(os.path.join(root, user)) as text:
                moved = text.read().replace(old, f"{folder}/ReportProtocol.h")
            with open(os.path.join(root, user), "w") as out:
                out.write(moved)
    return apply


# Headers from outside the tree, in a folder the map names as the packages' (system_include).
OUTSIDE_FILES = {"httplib.h": "#pragma once\n"}


class LayeringCheck(unittest.TestCase):
    def run_check(self, edit_files=None, edit_targets=None, extra_targets=(), extra_lines=()):
        """The check's exit status and errors. Extra map lines may name {root}, {outside} and {build}."""
        with tempfile.TemporaryDirectory() as place, tempfile.TemporaryDirectory() as outside:
            root = os.path.join(place, "tree")
            build = build_folder(root)
            os.makedirs(root)
            os.makedirs(build)
            for relative, text in OUTSIDE_FILES.items():
                with open(os.path.join(outside, relative), "w") as out:
                    out.write(text)
            for relative, text in FILES.items():
                os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
                with open(os.path.join(root, relative), "w") as out:
                    out.write(text)
            if edit_files:
                edit_files(root)
            targets = list(TARGETS) + list(extra_targets)
            if edit_targets:
                targets = edit_targets(targets)
            lines = ["\t".join(["layers"] + LAYERS), f"binary\t{build}"]
            for name, kind, folder, sources, links, usage, *includes in targets:
                lines.append(f"target\t{name}\t{kind}\t{folder}")
                lines += [f"{kind}\t{name}\t{included if included.startswith('$') else f'{root}/{included}'}"
                          for kind, included in (includes or [[]])[0]]
                lines += [f"source\t{name}\t{root}{source}" if source.startswith("/")
                          else f"source\t{name}\t{root}/{folder}/{source}" for source in sources]
                lines += [f"precompiled\t{name}\t{root}/{header}" for owner, header in PRECOMPILED
                          if owner == name]
                lines += [f"link\t{name}\t{link}" for link in links]
                lines += [f"usage\t{name}\t{used}" for used in usage]
            lines.append(f"system_include\t{outside}")
            lines += [line.format(root=root, outside=outside, build=build) for line in extra_lines]
            map_path = os.path.join(root, "targets.txt")
            with open(map_path, "w") as out:
                out.write("\n".join(lines) + "\n")
            result = subprocess.run([sys.executable, CHECKER, map_path, root],
                                    capture_output=True, text=True)
            return result.returncode, result.stderr

    def assert_faults(self, cases):
        for description, edit_files, edit_targets, extra, expected, *lines in cases:
            with self.subTest(description):
                code, errors = self.run_check(edit_files, edit_targets, extra, *lines)
                self.assertEqual(code, 1, errors)
                for fault in [expected] if isinstance(expected, str) else expected:
                    self.assertIn(fault, errors)

    def test_the_tree_as_laid_holds(self):
        code, errors = self.run_check()
        self.assertEqual((code, errors), (0, ""))

    def test_each_fault_is_named_by_file_and_line(self):
        new_forms = [("forms", "STATIC_LIBRARY", "forms", ["Form.cpp"], ["screens"], ["screens"])]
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
             append("forms/Form.cpp", '#include "platform/secret/Secret.h"\n'), None, new_forms,
             'forms/Form.cpp:1: includes "platform/secret/Secret.h"'),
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
             None, retarget("reports_export", links=["reports_export_protocol", "reports_xls", "screens"]),
             [("reports_exportscreens", "STATIC_LIBRARY", "reports/exportscreens", [], ["reports_export"], [])],
             "reports/export/CMakeLists.txt: reports_export links screens from screens/, a higher layer"),
            ("a link written in another folder's listfile, named where it is written",
             append("screens/CMakeLists.txt", "stelvane_library(screens DEPENDS toolkit)\n\n"
                                              "# foundation's strings, from the screens\n"
                                              "target_link_libraries(foundation PRIVATE $<LINK_ONLY:screens>)\n"),
             retarget("foundation", links=["platform_base", "support_regex", "platform_secret",
                                           "::@(0x5581)", "screens", "::@"]), (),
             ("screens/CMakeLists.txt:4: foundation links screens from screens/, a higher layer",
              "screens/CMakeLists.txt:4: links go round in a cycle: foundation -> screens -> toolkit -> foundation")),
            ("a source folder whose name starts like a build tree's",
             append("foundation/builders/Steps.h", '#include "toolkit/Widget.h"\n'), None, (),
             'foundation/builders/Steps.h:1: includes "toolkit/Widget.h"'),
        ]
        self.assert_faults(cases)

    def test_every_file_belongs_to_one_library_whose_links_it_keeps_to(self):
        shared_folder = protocol_in("reports/export")
        shared_targets = retarget("reports_export_protocol", folder="reports/export")
        cases = [
            ("a writer includes a writer it does not link, beside the protocol it links",
             append("reports/pdf/PdfExport.cpp", '#include "reports/export/XlsExport.h"\n'), None, (),
             'reports/pdf/PdfExport.cpp:2: includes "reports/export/XlsExport.h" from reports/export/ '
             '(reports_export), which reports_pdf does not link'),
            ("two libraries in one folder, so that one's header passes as the other's",
             both(shared_folder, append("reports/pdf/PdfExport.cpp", '#include "reports/export/XlsExport.h"\n')),
             shared_targets, (),
             ("reports/export/CMakeLists.txt: reports_export and reports_export_protocol share reports/export/",
              'reports/pdf/PdfExport.cpp:2: includes "reports/export/XlsExport.h" from reports/export/ '
              '(reports_export, reports_export_protocol), which reports_pdf does not link')),
            ("a header-only library's header includes what it does not link",
             append("reports/exportprotocol/ReportProtocol.h", '#include "reports/xls/Sheet.h"\n'), None, (),
             'reports/exportprotocol/ReportProtocol.h:3: includes "reports/xls/Sheet.h" from reports/xls/ '
             '(reports_xls), which reports_export_protocol does not link'),
            ("the same, its folder shared with a library that links it",
             both(shared_folder, append("reports/export/ReportProtocol.h", '#include "reports/xls/Sheet.h"\n')),
             shared_targets, (),
             'reports/export/ReportProtocol.h:3: includes "reports/xls/Sheet.h" from reports/xls/ '
             '(reports_xls), which reports_export_protocol does not link'),
            ("headers of two libraries including each other",
             append("reports/exportprotocol/ReportProtocol.h", '#include "reports/export/XlsExport.h"\n'),
             None, (),
             'reports/export/: includes go round in a cycle: reports_export -> reports_export_protocol -> '
             'reports_export (reports/export/XlsExport.h:2 includes "reports/exportprotocol/ReportProtocol.h"; '
             'reports/exportprotocol/ReportProtocol.h:3 includes "reports/export/XlsExport.h")'),
            ("the same with links that allow it",
             append("reports/exportprotocol/ReportProtocol.h", '#include "reports/export/XlsExport.h"\n'),
             retarget("reports_export_protocol", usage=["platform_base", "reports_export"]), (),
             "includes go round in a cycle: reports_export -> reports_export_protocol -> reports_export"),
            ("an include found in an include folder the library adds",
             append("toolkit/Widget.cpp", '#include "List.h"\n'), retarget("toolkit", includes=[("include", "screens")]),
             (), 'toolkit/Widget.cpp:3: includes "List.h" from screens/ (screens), which toolkit does not link'),
            ("an include found in an include folder a linked library exports",
             append("toolkit/Widget.cpp", "#include <List.h>\n"),
             retarget("toolkit_parts", includes=[("include_usage", "screens")]), (),
             'toolkit/Widget.cpp:3: includes "List.h" from screens/ (screens), which toolkit does not link'),
            ("a library in another folder compiles a screen's source that screens compiles too",
             append("screens/Extra.cpp", '#include "screens/List.h"\n'),
             chain(retarget("screens", sources=["List.cpp", "Extra.cpp"]),
                   retarget("toolkit", links=["foundation", "toolkit_parts", "toolkit_objs"])),
             [("toolkit_objs", "OBJECT_LIBRARY", "toolkit/objs", ["/screens/Extra.cpp"], ["foundation"], ["foundation"])],
             ("toolkit/objs/CMakeLists.txt: toolkit_objs compiles screens/Extra.cpp, which lies outside toolkit/objs/",
              'screens/Extra.cpp:1: includes "screens/List.h" from screens/ (screens), which toolkit_objs does not link')),
            ("a header in a folder with no target, included from the lowest layer",
             both(append("Controller/Shared.h", '#pragma once\n#include "app/App.h"\n'),
                  append("platform/base/Base.cpp", '#include "Controller/Shared.h"\n')), None, (),
             ("Controller/Shared.h: belongs to no target",
              'platform/base/Base.cpp:2: includes "Controller/Shared.h", which belongs to no target')),
            ("a header above the writers' folders, included by one of them",
             both(append("reports/Common.h", '#pragma once\n#include "screens/List.h"\n'
                                             '#include "Controller/VisualStudio/Solution.h"\n'),
                  append("reports/csv/Csv.cpp", '#include "reports/Common.h"\n')), None, (),
             ("reports/Common.h: belongs to no target",
              'reports/csv/Csv.cpp:2: includes "reports/Common.h", which belongs to no target')),
            ("a source that no target's folder holds",
             append("tools/Generate.cpp", '#include "foundation/Core.h"\n'), None, (),
             "tools/Generate.cpp: belongs to no target"),
            ("a library's header includes its private link",
             append("Controller/VisualStudio/Solution.h", '#include "support/regex/Regex.h"\n'), None, (),
             'Controller/VisualStudio/Solution.h:3: includes "support/regex/Regex.h" from support/regex/ '
             '(support_regex), which controller_visualstudio links only privately'),
            ("a header nothing includes yet is its library's too",
             append("foundation/Secrets.h", '#pragma once\n#include "platform/secret/Secret.h"\n'), None, (),
             'foundation/Secrets.h:2: includes "platform/secret/Secret.h" from platform/secret/ '
             '(platform_secret), which foundation links only privately'),
            ("a precompiled header includes what its target does not link",
             append("cmake/pch/library.h", '#include "foundation/Core.h"\n'), None, (),
             'cmake/pch/library.h:2: includes "foundation/Core.h" from foundation/ (foundation), '
             'which library_pch does not link'),
            ("a program's file includes what its libraries keep private",
             append("app/main.cpp", '#include "platform/secret/Secret.h"\n'), None, (),
             'app/main.cpp:2: includes "platform/secret/Secret.h" from platform/secret/ (platform_secret), '
             'which stelvane does not link'),
        ]
        self.assert_faults(cases)

    def test_a_link_written_as_a_generator_expression_is_read_or_refused(self):
        toolkit_links = ["foundation", "toolkit_parts"]
        up = "toolkit/CMakeLists.txt: toolkit links screens from screens/, a higher layer"
        refused = "toolkit/CMakeLists.txt: toolkit links {}, which names its library in a way this check cannot read"
        cases = [
            ("a condition", None, retarget("toolkit", links=toolkit_links + ["$<$<BOOL:1>:screens>"]), (),
             (up, "links go round in a cycle: screens -> toolkit -> screens")),
            ("a private one, under a condition", None,
             retarget("toolkit", usage=["foundation", "$<LINK_ONLY:$<$<CONFIG:Debug>:screens>>"]), (), up),
            ("a list cut at its ';' as CMake writes it", None,
             retarget("toolkit", usage=["foundation", "$<$<BOOL:1>:platform_base", "screens>"]), (), up),
            ("either branch of an if", None,
             retarget("toolkit", links=toolkit_links + ["$<IF:$<CONFIG:Debug>,foundation,screens>"]), (), up),
            ("one that passes its value on", None,
             retarget("toolkit", links=toolkit_links + ["$<BUILD_INTERFACE:screens>"]), (), up),
            ("a library computed from a property", None,
             retarget("toolkit", links=toolkit_links + ["$<TARGET_PROPERTY:screens,NAME>"]), (),
             refused.format("$<TARGET_PROPERTY:screens,NAME>")),
            ("a name pieced together", None, retarget("toolkit", links=toolkit_links + ["scr$<1:eens>"]), (),
             refused.format("scr$<1:eens>")),
            ("one never closed", None, retarget("toolkit", links=toolkit_links + ["$<$<BOOL:1>:screens"]), (),
             refused.format("$<$<BOOL:1>:screens")),
            ("an include folder taken from a property", None,
             retarget("toolkit", includes=[("include", "$<TARGET_PROPERTY:screens,INCLUDE_DIRECTORIES>")]), (),
             "toolkit/CMakeLists.txt: toolkit adds the include folder $<TARGET_PROPERTY:screens,INCLUDE_DIRECTORIES>, "
             "which this check cannot read"),
        ]
        self.assert_faults(cases)

    def test_an_include_is_followed_into_whatever_file_it_reaches(self):
        cases = [
            ("a library header's inline part includes a higher library",
             both(append("toolkit/Widget.h", '#include "toolkit/Widget.inl"\n'),
                  append("toolkit/Widget.inl", '#include "screens/List.h"\n')), None, (),
             'toolkit/Widget.inl:1: includes "screens/List.h" from screens/ (screens), which toolkit does not link'),
            ("a table a source includes, under a name of its own, includes what the library does not link",
             both(append("foundation/Core.cpp", '#include "foundation/Types.def"\n'),
                  append("foundation/Types.def", '#include "platform/view/View.h"\n')), None, (),
             'foundation/Types.def:1: includes "platform/view/View.h" from platform/view/ (platform_view), '
             'which foundation does not link'),
            ("reached from a header, it is held to a header's rules",
             both(append("foundation/Core.h", '#include "foundation/Core.inl"\n'),
                  append("foundation/Core.inl", '#include "platform/secret/Secret.h"\n')), None, (),
             'foundation/Core.inl:1: includes "platform/secret/Secret.h" from platform/secret/ (platform_secret), '
             'which foundation links only privately'),
            ("an include in quotes that the compiler finds nowhere",
             append("toolkit/Widget.cpp", '#include "List.h"\n'), None, (),
             'toolkit/Widget.cpp:3: includes "List.h", which is found nowhere the compiler looks'),
        ]
        self.assert_faults(cases)

    def test_a_file_the_build_writes_is_read_as_part_of_what_uses_it(self):
        not_linked = '/toolkit/gen/ToolkitScreens.h:1: includes "screens/List.h" from screens/ (screens), ' \
                     'which toolkit does not link'
        uses_generated = append("toolkit/Widget.cpp", '#include "ToolkitScreens.h"\n')
        cases = [
            ("a header in a build tree inside the tree, in an include folder the library adds",
             both(append("build/toolkit/gen/ToolkitScreens.h", '#include "screens/List.h"\n'), uses_generated),
             retarget("toolkit", includes=[("include", "build/toolkit/gen")]), (), "build" + not_linked),
            ("the same in the build folder outside the tree",
             both(append("{build}/toolkit/gen/ToolkitScreens.h", '#include "screens/List.h"\n'), uses_generated),
             None, (), "/build" + not_linked, ["include\ttoolkit\t{build}/toolkit/gen"]),
            ("reached from a library's header, it is held to a header's rules",
             both(append("{build}/vs/Generated.h", '#include "support/regex/Regex.h"\n'),
                  append("Controller/VisualStudio/Solution.h", '#include "Generated.h"\n')), None, (),
             '/build/vs/Generated.h:1: includes "support/regex/Regex.h" from support/regex/ (support_regex), '
             'which controller_visualstudio links only privately',
             ["include\tcontroller_visualstudio\t{build}/vs"]),
            ("a source the build writes, compiled by a library",
             append("{build}/toolkit/Generated.cpp", '#include "screens/List.h"\n'), None, (),
             '/build/toolkit/Generated.cpp:1: includes "screens/List.h" from screens/ (screens), '
             'which toolkit does not link', ["source\ttoolkit\t{build}/toolkit/Generated.cpp"]),
            ("a source the build has not written yet", None, None, (),
             "/build/toolkit/Generated.cpp: toolkit compiles it, but the build has not written it yet",
             ["source\ttoolkit\t{build}/toolkit/Generated.cpp"]),
        ]
        self.assert_faults(cases)

    def test_an_include_is_read_as_the_compiler_reads_it(self):
        # A toolkit file reaches a screen's header in each of these ways (g++ -M lists it).
        not_linked = 'toolkit/Widget.cpp:3: includes "screens/List.h" from screens/ (screens), which toolkit does not link'
        cases = [
            ("a file named by a macro",
             append("toolkit/Widget.cpp", '#define HEADER "screens/List.h"\n#include HEADER\n'), None, (),
             "toolkit/Widget.cpp:4: includes HEADER, a file named by a macro, which this check cannot follow"),
            ("a file named by a macro that takes arguments",
             append("toolkit/Widget.cpp", '#define IN(folder, name) <folder/name>\n#include IN(screens,List.h)\n'),
             None, (), "toolkit/Widget.cpp:4: includes IN(screens,List.h), a file named by a macro"),
            ("an include continued on the next line", append("toolkit/Widget.cpp", '#include \\\n"screens/List.h"\n'),
             None, (), not_linked),
            ("continued with spaces after the backslash",
             append("toolkit/Widget.cpp", '#include \\  \r\n"screens/List.h"\n'), None, (), not_linked),
            ("continued in the middle of its word", append("toolkit/Widget.cpp", '#inc\\\nlude "screens/List.h"\n'),
             None, (), not_linked),
            ("a comment before the name", append("toolkit/Widget.cpp", '#include /* the list */ "screens/List.h"\n'),
             None, (), not_linked),
            ("a comment before the word", append("toolkit/Widget.cpp", '# /* the list */ include "screens/List.h"\n'),
             None, (), not_linked),
            ("the digraph for #", append("toolkit/Widget.cpp", '%:include "screens/List.h"\n'), None, (), not_linked),
            ("#import", append("toolkit/Widget.cpp", '#import "screens/List.h"\n'), None, (), not_linked),
            ("#include_next", append("toolkit/Widget.cpp", '#include_next <screens/List.h>\n'), None, (), not_linked),
            ("an include in a header, after lines continued before it",
             append("toolkit/Widget.h", '#define LONG \\\n    1\n#include "screens/List.h"\n'), None, (),
             'toolkit/Widget.h:5: includes "screens/List.h"'),
        ]
        self.assert_faults(cases)

    def test_a_library_outside_the_layers_folders_is_refused(self):
        helpers = [("helpers", "INTERFACE_LIBRARY", ".", [], [], ["screens"])]
        # toolkit links a helper library that links the screens, and includes a screen's header.
        through_helpers = (append("toolkit/Widget.cpp", '#include "screens/List.h"\n'),
                           retarget("toolkit", links=["foundation", "toolkit_parts", "helpers"],
                                    usage=["foundation", "helpers"]))
        cases = [
            ("declared at the top of the tree", *through_helpers, helpers,
             "./CMakeLists.txt: helpers is a library declared at the top of the tree"),
            ("declared in cmake/", *through_helpers, [("helpers", "INTERFACE_LIBRARY", "cmake", [], [], ["screens"])],
             "cmake/CMakeLists.txt: helpers is a library declared in cmake/"),
            ("the precompiled header's library linking up", None, retarget("library_pch", links=["screens"]), (),
             "./CMakeLists.txt: library_pch links screens from screens/, a higher layer"),
        ]
        self.assert_faults(cases)

    def test_include_folders_and_forced_files_in_compile_options_are_read_or_refused(self):
        include_list = append("toolkit/Widget.cpp", '#include "List.h"\n')
        not_linked = 'toolkit/Widget.cpp:3: includes "List.h" from screens/ (screens), which toolkit does not link'
        cases = [
            ("-I joined", include_list, None, (), not_linked, ["option\ttoolkit\t-I{root}/screens"]),
            ("-I and its folder in two entries", include_list, None, (), not_linked,
             ["option\ttoolkit\t-I", "option\ttoolkit\t{root}/screens"]),
            ("-isystem in a SHELL: entry", include_list, None, (), not_linked,
             ["option\ttoolkit\tSHELL:-isystem {root}/screens"]),
            ("-iquote under a condition", include_list, None, (), not_linked,
             ["option\ttoolkit\t$<$<CONFIG:Debug>:-iquote{root}/screens>"]),
            ("exported by a library it links", include_list, None, (), not_linked,
             ["option_usage\ttoolkit_parts\t-I{root}/screens"]),
            ("-include of a screen's header", None, None, (),
             ("toolkit/CMakeLists.txt: toolkit compiles with -include ", "/screens/List.h, which brings files in"),
             ["option\ttoolkit\t-include", "option\ttoolkit\t{root}/screens/List.h"]),
            ("a folder relative to the build", None, None, (),
             "toolkit/CMakeLists.txt: toolkit adds the include folder ../screens in its compile options",
             ["option\ttoolkit\t-I../screens"]),
            ("options taken from a property of one of the project's targets", None, None, (),
             "toolkit/CMakeLists.txt: toolkit has compile options this check cannot read",
             ["option\ttoolkit\t$<TARGET_PROPERTY:screens,INTERFACE_COMPILE_OPTIONS>"]),
            ("an include folder set on one source file", include_list, None, (),
             ("toolkit/CMakeLists.txt: toolkit sets the include folder ", "/screens on toolkit/Widget.cpp alone"),
             ["source_include\ttoolkit\t{root}/toolkit/Widget.cpp\t{root}/screens"]),
            ("-I set on one source file", include_list, None, (), "on toolkit/Widget.cpp alone",
             ["source_option\ttoolkit\t{root}/toolkit/Widget.cpp\t-I{root}/screens"]),
            ("-include in the flags of every target", None, None, (),
             "CMakeLists.txt: the compile flags of every target give -include",
             ["flags\t-O2 -include {root}/screens/List.h"]),
        ]
        self.assert_faults(cases)

    def test_sources_given_by_generator_expressions_and_links_to_aliases_are_read(self):
        outside = ("toolkit/CMakeLists.txt: toolkit compiles screens/Extra.cpp, which lies outside toolkit/")
        extra_screen = append("screens/Extra.cpp", '#include "screens/List.h"\n')
        cases = [
            ("a source under a condition", extra_screen, None, (), outside,
             ["source\ttoolkit\t$<$<CONFIG:Debug>:{root}/screens/Extra.cpp>"]),
            ("a source under a condition, from the target's folder", extra_screen, None, (), outside,
             ["source\ttoolkit\t$<$<BOOL:1>:../screens/Extra.cpp>"]),
            ("another target's objects", None, None, (),
             "toolkit/CMakeLists.txt: toolkit compiles $<TARGET_OBJECTS:screens>, which this check cannot read",
             ["source\ttoolkit\t$<TARGET_OBJECTS:screens>"]),
            ("a link up the layers through an alias", append("toolkit/Widget.cpp", '#include "screens/List.h"\n'),
             retarget("toolkit", links=["foundation", "toolkit_parts", "stelvane::screens"]), (),
             "toolkit/CMakeLists.txt: toolkit links screens from screens/, a higher layer",
             ["alias\tstelvane::screens\tscreens"]),
        ]
        self.assert_faults(cases)

    def test_what_the_links_allow_passes(self):
        cases = [
            ("a public link's own public links", append("toolkit/Widget.h", '#include "platform/base/Base.h"\n')),
            ("a header-only fixture of another test program",
             append("tests/toolkit/WidgetTests.cpp", '#include "tests/foundation/Fixture.h"\n')),
            ("system headers and files outside the tree",
             append("foundation/Core.cpp", "#include <vector>\n#include <absent.h>\n#include \"httplib.h\"\n")),
            ("a file of another name reached from a header, within the header's links",
             both(append("foundation/Core.h", '#include "foundation/Core.inl"\n'),
                  append("foundation/Core.inl", '#include "platform/base/Base.h"\n'))),
            ("an include folder of a linked library given as a compile option",
             append("toolkit/Widget.cpp", '#include "Core.h"\n'), None, ["option\ttoolkit\t-I{root}/foundation"]),
            ("compile options taken from a package's target, and a package's include folder",
             None, None, ["option\ttoolkit\t$<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>",
                          "option\ttoolkit\t-isystem", "option\ttoolkit\t/usr/include/gtest"]),
            ("a link through an alias that the layers allow", None,
             retarget("toolkit", links=["foundation", "toolkit_parts", "stelvane::foundation"]),
             ["alias\tstelvane::foundation\tfoundation"]),
            ("a header the build writes, within the library's links",
             both(append("{build}/toolkit/gen/Config.h", '#include "foundation/Core.h"\n'),
                  append("toolkit/Widget.cpp", '#include "Config.h"\n')), None,
             ["include\ttoolkit\t{build}/toolkit/gen"]),
            ("a build tree inside a source folder",
             both(append("foundation/build-debug/CMakeCache.txt", ""),
                  append("foundation/build-debug/gen/Generated.h", '#include "toolkit/Widget.h"\n'))),
            ("a library's source includes its private link",
             append("Controller/VisualStudio/Solution.cpp", '#include "support/regex/Regex.h"\n')),
            ("a header in a subfolder of a library, within its links",
             append("foundation/detail/Inline.h", '#include "platform/base/Base.h"\n')),
            ("an include found in an include folder of a library it links",
             append("toolkit/Widget.cpp", '#include "Core.h"\n'), retarget("toolkit", includes=[("include", "foundation")])),
            ("an include a line comment continues into",
             append("toolkit/Widget.cpp", '// was once \\\n#include "screens/List.h"\n')),
            ("a file beside the including one, before a same-named one of an include folder",
             both(append("toolkit/List.h", "#pragma once\n"), append("toolkit/Widget.cpp", '#include "List.h"\n')),
             retarget("toolkit", includes=[("include", "screens")])),
        ]
        for description, edit_files, *rest in cases:
            edit_targets = rest[0] if rest else None
            lines = rest[1] if len(rest) > 1 else ()
            with self.subTest(description):
                self.assertEqual(self.run_check(edit_files, edit_targets, (), lines), (0, ""))

    def test_a_link_under_a_condition_allows_its_includes(self):
        cases = [
            ("a condition", ["$<$<CONFIG:Debug>:platform_secret>"]),
            ("a private one", ["$<LINK_ONLY:$<$<BOOL:1>:platform_secret>>"]),
            ("a list cut at its ';'", ["$<$<BOOL:1>:platform_base", "platform_secret>"]),
        ]
        for description, usage in cases:
            with self.subTest(description):
                self.assertEqual(self.run_check(append("toolkit/Widget.cpp", '#include "platform/secret/Secret.h"\n'),
                                                retarget("toolkit", links=["foundation", "toolkit_parts"],
                                                         usage=["foundation"] + usage)), (0, ""))

    def test_a_library_in_a_subfolder_the_layers_do_not_name_takes_the_place_above_it(self):
        extra = [("foundation_extra", "STATIC_LIBRARY", "foundation/extra", ["Extra.cpp"], ["foundation"], [])]
        self.assertEqual(self.run_check(append("foundation/extra/Extra.cpp", '#include "foundation/Core.h"\n'),
                                        None, extra), (0, ""))


if __name__ == "__main__":
    unittest.main()
