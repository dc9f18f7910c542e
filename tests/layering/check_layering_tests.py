#!/usr/bin/python3
"""The layering check on a small CMake project it configures: what it refuses, and what it lets
through. Usage: check_layering_tests.py <check_layering.py> <cmake> [unittest arguments]"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else None
CMAKE = sys.argv.pop(1) if len(sys.argv) > 1 else "cmake"

# A project of three layers and two test programs, declared as the real one is: a library of
# each folder's .cpp files, built in unity units with a precompiled header it reuses. foundation
# exports platform_base to its users but keeps platform_secret to itself; toolkit_parts, in a
# folder of toolkit/, sits below toolkit. The writers of reports read a report through a
# header-only protocol library of its own folder; above them the screens, and the application,
# a library with its program beside it.
LISTS = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(Fixture CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_BUILD_TYPE Release)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake ${LAYERING_MODULES})
set(STELVANE_PYTHON python3)
include(Fixture)
include(Layering)
file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/CMakeLists.txt)
foreach(list ${lists})
  get_filename_component(folder ${list} DIRECTORY)
  add_subdirectory(${folder})
endforeach()
set(STELVANE_LAYERS platform/base platform/secret foundation toolkit/parts toolkit reports/exportprotocol
  reports/export screens forms app)
stelvane_layering_check()
""",
    "cmake/Fixture.cmake": """file(WRITE ${PROJECT_BINARY_DIR}/pch/library_pch.cpp "// The anchor of a precompiled header.\\n")
add_library(library_pch OBJECT ${PROJECT_BINARY_DIR}/pch/library_pch.cpp)
target_precompile_headers(library_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/library.h)

function(fixture_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_PRIVATE})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})
  target_precompile_headers(${name} REUSE_FROM library_pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
endfunction()

function(fixture_program name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
""",
    "platform/base/CMakeLists.txt": "fixture_library(platform_base)\n",
    "platform/secret/CMakeLists.txt": "fixture_library(platform_secret)\n",
    "foundation/CMakeLists.txt": "fixture_library(foundation DEPENDS platform_base PRIVATE platform_secret)\n",
    "toolkit/parts/CMakeLists.txt": "fixture_library(toolkit_parts DEPENDS foundation)\n",
    "toolkit/CMakeLists.txt": "fixture_library(toolkit DEPENDS foundation PRIVATE toolkit_parts)\n",
    "reports/exportprotocol/CMakeLists.txt": "fixture_library(reports_export_protocol DEPENDS platform_base)\n",
    "reports/export/CMakeLists.txt": "fixture_library(reports_export DEPENDS reports_export_protocol)\n",
    "screens/CMakeLists.txt": "fixture_library(screens DEPENDS toolkit)\n",
    "app/CMakeLists.txt": "add_library(app STATIC App.cpp)\ntarget_include_directories(app PUBLIC ${PROJECT_SOURCE_DIR})\n"
                          "target_link_libraries(app PUBLIC screens reports_export PRIVATE platform_secret)\n"
                          "add_executable(stelvane main.cpp)\ntarget_link_libraries(stelvane PRIVATE app)\n",
    "tests/support/CMakeLists.txt": "fixture_library(test_support DEPENDS platform_base)\n",
    "tests/foundation/CMakeLists.txt": "fixture_program(test_foundation foundation test_support)\n",
    "tests/toolkit/CMakeLists.txt": "fixture_program(test_toolkit toolkit)\n",
}
FILES = {
    "platform/base/Base.h": "#pragma once\n#include <cstddef>\n",
    "platform/base/Base.cpp": '#include "platform/base/Base.h"\n',
    "platform/secret/Secret.h": "#pragma once\n",
    "platform/secret/Secret.cpp": '#include "Secret.h"\n',
    "foundation/Core.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "foundation/Core.cpp": '#include "foundation/Core.h"\n#include "platform/secret/Secret.h"\n',
    "toolkit/Widget.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/Widget.cpp": '#include "toolkit/Widget.h"\n#include "platform/base/Base.h"\n',
    "toolkit/parts/Part.h": '#pragma once\n#include "foundation/Core.h"\n',
    "toolkit/parts/Part.cpp": '#include "toolkit/parts/Part.h"\n',
    "reports/exportprotocol/ReportProtocol.h": '#pragma once\n#include "platform/base/Base.h"\n',
    "reports/export/XlsExport.h": '#pragma once\n#include "reports/exportprotocol/ReportProtocol.h"\n',
    "reports/export/XlsExport.cpp": '#include "reports/export/XlsExport.h"\n',
    "screens/List.h": '#pragma once\n#include "toolkit/Widget.h"\n',
    "screens/List.cpp": '#include "screens/List.h"\n',
    "app/App.h": '#pragma once\n#include "screens/List.h"\n',
    "app/App.cpp": '#include "app/App.h"\n#include "reports/exportprotocol/ReportProtocol.h"\n'
                   '#include "reports/export/XlsExport.h"\n#include "platform/secret/Secret.h"\n',
    "app/main.cpp": '#include "app/App.h"\n',
    "cmake/pch/library.h": "#include <cstddef>\n",
    "tests/support/Driver.h": "#pragma once\n",
    "tests/support/Driver.cpp": '#include "Driver.h"\n',
    "tests/foundation/Fixture.h": "#pragma once\n",
    "tests/foundation/CoreTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "foundation/Core.h"\n',
    "tests/toolkit/WidgetTests.cpp": '#include "tests/foundation/Fixture.h"\n#include "toolkit/Widget.h"\n',
}

# A toolkit source the build writes from a template of its folder.
GENERATED = ("add_custom_command(OUTPUT Generated.cpp COMMAND ${CMAKE_COMMAND} -E copy "
             "${CMAKE_CURRENT_SOURCE_DIR}/Generated.cpp.in Generated.cpp DEPENDS Generated.cpp.in)\n"
             "target_sources(toolkit PRIVATE Generated.cpp)\n")


def append(relative, text):
    """Appends to a file of the tree (made if need be)."""
    def apply(root):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a") as out:
            out.write(text)
    return apply


def replace(relative, old, new):
    def apply(root):
        path = os.path.join(root, relative)
        with open(path) as text:
            content = text.read()
        assert old in content, (relative, old)
        with open(path, "w") as out:
            out.write(content.replace(old, new))
    return apply


def both(*edits):
    return lambda root: [edit(root) for edit in edits]


class LayeringCheck(unittest.TestCase):
    """Each case edits the project as laid, configures it again when its listfiles changed, and
    runs the check, which reads the configured tree."""

    @classmethod
    def setUpClass(cls):
        cls.place = tempfile.mkdtemp()
        cls.root, cls.build = os.path.join(cls.place, "tree"), os.path.join(cls.place, "build")
        cls.configured = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.place)

    def run_check(self, edit=None):
        """The check's exit status and errors on the project with the edit made."""
        shutil.rmtree(self.root, ignore_errors=True)
        for relative, text in LISTS.items():
            append(relative, text)(self.root)
        # Each file says whose it is: the compiler takes two files alike (contents, size and time) for one.
        for relative, text in FILES.items():
            append(relative, f"{text}// {relative}\n")(self.root)
        if edit:
            edit(self.root)
        # Configured again only when what CMake reads changed: a listfile, or the files a folder holds.
        layout = []
        for directory, _, names in sorted(os.walk(self.root)):
            for name in sorted(names):
                with open(os.path.join(directory, name)) as text:
                    layout.append((directory, name, text.read() if name.endswith(("CMakeLists.txt", ".cmake")) else ""))
        if layout != self.configured:
            configure = subprocess.run([CMAKE, "-S", self.root, "-B", self.build, "-G", "Ninja",
                                        f"-DLAYERING_MODULES={os.path.dirname(CHECKER)}"],
                                       capture_output=True, text=True)
            self.assertEqual(configure.returncode, 0, configure.stderr)
            type(self).configured = layout
        result = subprocess.run([sys.executable, CHECKER, self.root, self.build, CMAKE], capture_output=True, text=True)
        return result.returncode, result.stderr

    def assert_refused(self, cases):
        for description, edit, expected in cases:
            with self.subTest(description):
                code, errors = self.run_check(edit)
                self.assertEqual(code, 1, errors)
                for fault in [expected] if isinstance(expected, str) else expected:
                    self.assertIn(fault, errors)

    def assert_passed(self, cases):
        for description, edit in cases:
            with self.subTest(description):
                self.assertEqual(self.run_check(edit), (0, ""))

    def test_the_project_as_laid_holds(self):
        # The first configure asks CMake's file API, which answers from the next: the check configures again.
        shutil.rmtree(self.build, ignore_errors=True)
        type(self).configured = None
        self.assertEqual(self.run_check(), (0, ""))

    def test_what_the_build_reads_and_links_beyond_the_listfiles_is_refused(self):
        # Each way has toolkit compile a screen's file, or link the screens' archive.
        toolkit = "toolkit/CMakeLists.txt"
        not_linked = "screens/List.h from screens/ (screens), which toolkit does not link"
        cases = [
            ("a forced include added to a folder's CMAKE_CXX_FLAGS",
             replace(toolkit, "fixture_library(",
                     'string(APPEND CMAKE_CXX_FLAGS " -include ${PROJECT_SOURCE_DIR}/screens/List.h")\nfixture_library('),
             f"toolkit/CMakeLists.txt: toolkit's compile command forces in {not_linked}"),
            ("code a unity build puts before each source it includes",
             append(toolkit, 'set_target_properties(toolkit PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE '
                             '"#include \\"screens/List.h\\"")\n'),
             f"/toolkit/CMakeFiles/toolkit.dir/Unity/unity_0_cxx.cxx: includes {not_linked}"),
            ("a toolkit source named .cxx",
             both(append("toolkit/Extra.cxx", '#include "screens/List.h"\n'),
                  append(toolkit, "target_sources(toolkit PRIVATE Extra.cxx)\n")),
             f"toolkit/Extra.cxx: includes {not_linked}"),
            ("the screens linked by the path of their archive",
             append(toolkit, "target_link_libraries(toolkit PUBLIC ${PROJECT_BINARY_DIR}/screens/libscreens.a)\n"),
             ("toolkit/CMakeLists.txt:2: links ", "/screens/libscreens.a, the archive of screens, by its path (into "
                                                  "test_toolkit); CMake does not know it as screens",
              "toolkit/CMakeLists.txt:2: toolkit links screens from screens/, a higher layer")),
            ("a screen's source handed to toolkit through the INTERFACE_SOURCES of a library it links",
             append("toolkit/parts/CMakeLists.txt",
                    "target_sources(toolkit_parts INTERFACE ${PROJECT_SOURCE_DIR}/screens/List.cpp)\n"),
             (f"screens/List.cpp: includes {not_linked}",
              "toolkit/CMakeLists.txt: toolkit compiles screens/List.cpp, which lies outside toolkit/")),
        ]
        self.assert_refused(cases)

    def test_what_the_compiler_does_not_read_passes(self):
        widget = "toolkit/Widget.cpp"
        self.assert_passed([
            ("an include inside a block comment that spans lines",
             append(widget, '/* Once:\n#include "screens/List.h"\n*/\n')),
            ("an include inside a raw string literal",
             append(widget, 'const char* text = R"(\n#include "screens/List.h"\n)";\n')),
            ("an include in a branch not taken", append(widget, '#if 0\n#include "screens/List.h"\n#endif\n')),
        ])

    def test_what_the_links_allow_passes(self):
        # Each within the links, all in one project.
        self.assert_passed([("all of them", both(
            # a public link's own public links
            append("toolkit/Widget.h", '#include "platform/base/Base.h"\n'),
            # a header-only fixture of another test program
            append("tests/toolkit/WidgetTests.cpp", '#include "tests/foundation/Fixture.h"\n'),
            # system headers
            append("foundation/Core.cpp", "#include <cstdint>\n"),
            # a file of another name reached from a header
            append("foundation/Core.h", '#include "foundation/Core.inl"\n'),
            append("foundation/Core.inl", '#include "platform/base/Base.h"\n'),
            # a link through an alias
            append("foundation/CMakeLists.txt", "add_library(stelvane::foundation ALIAS foundation)\n"),
            replace("toolkit/parts/CMakeLists.txt", "DEPENDS foundation", "DEPENDS stelvane::foundation"),
            append("toolkit/parts/Part.cpp", '#include "platform/base/Base.h"\n'),
            # a header in a subfolder of a library
            append("foundation/detail/Inline.h", '#include "platform/base/Base.h"\n'),
            # a header the configure writes into the build folder
            append("toolkit/CMakeLists.txt",
                   'file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/Config.h "#include \\"foundation/Core.h\\"\\n")\n'
                   "target_include_directories(toolkit PRIVATE ${CMAKE_CURRENT_BINARY_DIR})\n"),
            append("toolkit/Widget.cpp", '#include "Config.h"\n'),
            # an include a line comment continues into
            append("screens/List.cpp", '// was once \\\n#include "app/App.h"\n')))])

    def test_each_fault_names_the_file_the_target_and_the_library(self):
        cases = [
            ("upward include from the lowest layer", append("platform/base/Base.cpp", '#include "foundation/Core.h"\n'),
             "platform/base/Base.cpp: includes foundation/Core.h from foundation/ (foundation), "
             "which platform_base does not link"),
            ("upward include in a header nothing includes",
             append("foundation/Extra.h", '#include "toolkit/Widget.h"\n'),
             "foundation/Extra.h: includes toolkit/Widget.h from toolkit/ (toolkit), which foundation does not link"),
            ("a library kept private by the one that links it",
             append("toolkit/Widget.cpp", '#include "platform/secret/Secret.h"\n'),
             "toolkit/Widget.cpp: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which toolkit does not link"),
            ("a header-only library's header includes what it does not link",
             append("reports/exportprotocol/ReportProtocol.h", '#include "foundation/Core.h"\n'),
             "reports/exportprotocol/ReportProtocol.h: includes foundation/Core.h from foundation/ (foundation), "
             "which reports_export_protocol does not link"),
            ("a library's header includes what it links privately",
             append("app/App.h", '#include "platform/secret/Secret.h"\n'),
             "app/App.h: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which app links only privately"),
            ("a library's header includes what it links privately, though a public link exports that too",
             both(replace("toolkit/CMakeLists.txt", "PRIVATE toolkit_parts", "PRIVATE toolkit_parts platform_base"),
                  append("toolkit/Widget.h", '#include "platform/base/Base.h"\n')),
             "toolkit/Widget.h: includes platform/base/Base.h from platform/base/ (platform_base), "
             "which toolkit links only privately"),
            ("a header of a header-only library that nothing includes",
             append("reports/exportprotocol/Unused.h", '#pragma once\n#include "foundation/Core.h"\n'),
             "reports/exportprotocol/Unused.h: includes foundation/Core.h from foundation/ (foundation), "
             "which reports_export_protocol does not link"),
            ("a header nothing includes yet is its library's too",
             append("foundation/Secrets.h", '#pragma once\n#include "platform/secret/Secret.h"\n'),
             "foundation/Secrets.h: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which foundation links only privately"),
            ("reached from a header, a file of another name is held to a header's rules",
             both(append("foundation/Core.h", '#include "foundation/Core.inl"\n'),
                  append("foundation/Core.inl", '#include "platform/secret/Secret.h"\n')),
             "foundation/Core.inl: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which foundation links only privately"),
            ("a test library used without linking it",
             append("tests/toolkit/WidgetTests.cpp", '#include "tests/support/Driver.h"\n'),
             "tests/toolkit/WidgetTests.cpp: includes tests/support/Driver.h from tests/support/ (test_support), "
             "which test_toolkit does not link"),
            ("a new folder is checked with nothing declared but its target",
             both(append("forms/CMakeLists.txt", "fixture_library(forms DEPENDS screens)\n"),
                  append("forms/Form.cpp", '#include "platform/secret/Secret.h"\n')),
             "forms/Form.cpp: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which forms does not link"),
            ("a program's file includes what its libraries keep private",
             append("app/main.cpp", '#include "platform/secret/Secret.h"\n'),
             "app/main.cpp: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which stelvane does not link"),
            ("a file named by a macro",
             append("toolkit/Widget.cpp", '#define HEADER "screens/List.h"\n#include HEADER\n'),
             "toolkit/Widget.cpp: includes screens/List.h from screens/ (screens), which toolkit does not link"),
            ("an include folder of the screens given to one source file",
             both(append("toolkit/Widget.cpp", '#include "List.h"\n'),
                  append("toolkit/CMakeLists.txt", "set_source_files_properties(Widget.cpp PROPERTIES "
                                                   "COMPILE_OPTIONS -I${PROJECT_SOURCE_DIR}/screens)\n")),
             "toolkit/Widget.cpp: includes screens/List.h from screens/ (screens), which toolkit does not link"),
            ("an include the compiler finds nowhere", append("toolkit/Widget.cpp", '#include "Lists.h"\n'),
             "toolkit includes Lists.h, which is found nowhere the compiler looks"),
            ("a source the build writes and has not written yet",
             append("toolkit/CMakeLists.txt", "add_custom_command(OUTPUT Generated.cpp COMMAND true)\n"
                                              "target_sources(toolkit PRIVATE Generated.cpp)\n"),
             ("toolkit/Generated.cpp", "build before the check")),
        ]
        self.assert_refused(cases)

    def test_every_file_belongs_to_one_library_whose_folder_holds_it(self):
        cases = [
            ("two libraries in one folder",
             append("reports/export/CMakeLists.txt", "add_library(reports_export_more INTERFACE)\n"),
             "reports/export/CMakeLists.txt: reports_export and reports_export_more share reports/export/"),
            ("headers of two libraries including each other",
             append("reports/exportprotocol/ReportProtocol.h", '#include "reports/export/XlsExport.h"\n'),
             ("reports/exportprotocol/ReportProtocol.h: includes reports/export/XlsExport.h from reports/export/ "
              "(reports_export), which reports_export_protocol does not link",
              "reports/export/: includes go round in a cycle: reports_export -> reports_export_protocol -> "
              "reports_export")),
            ("a library in another folder compiles a screen's source",
             append("toolkit/CMakeLists.txt", "target_sources(toolkit PRIVATE ../screens/List.cpp)\n"),
             ("toolkit/CMakeLists.txt: toolkit compiles screens/List.cpp, which lies outside toolkit/",
              "screens/List.cpp: includes screens/List.h from screens/ (screens), which toolkit does not link")),
            ("a header in a folder with no target, included from the lowest layer",
             both(append("Controller/Shared.h", '#pragma once\n#include "app/App.h"\n'),
                  append("platform/base/Base.cpp", '#include "Controller/Shared.h"\n')),
             ("Controller/Shared.h: belongs to no target",
              "platform/base/Base.cpp: includes Controller/Shared.h, which belongs to no target")),
            ("a source that no target's folder holds", append("tools/Generate.cxx", '#include "foundation/Core.h"\n'),
             "tools/Generate.cxx: belongs to no target"),
        ]
        self.assert_refused(cases)

    def test_links_go_down_the_layers_and_never_round(self):
        up = "foundation/CMakeLists.txt:{}: foundation links reports_export from reports/export/, a higher layer"
        foundation = "foundation/CMakeLists.txt"
        cases = [
            ("a link up the layers, round a cycle",
             replace(foundation, "DEPENDS platform_base", "DEPENDS platform_base toolkit"),
             ("foundation/CMakeLists.txt: foundation links toolkit from toolkit/, a higher layer",
              "links go round in a cycle: foundation -> toolkit -> foundation")),
            ("a link up to a higher library of the same top folder",
             replace("platform/base/CMakeLists.txt", "(platform_base)", "(platform_base DEPENDS platform_secret)"),
             "platform/base/CMakeLists.txt:1: platform_base links platform_secret from platform/secret/, "
             "a higher layer"),
            ("a library in a subfolder takes its own place, not its parent's",
             replace("toolkit/parts/CMakeLists.txt", "DEPENDS foundation", "DEPENDS foundation toolkit"),
             "toolkit/parts/CMakeLists.txt: toolkit_parts links toolkit from toolkit/, a higher layer"),
            ("a library in a folder the layers do not name",
             append("webserver/CMakeLists.txt", "fixture_library(webserver DEPENDS foundation)\n"),
             "webserver/CMakeLists.txt: webserver has no place in the layers"),
            ("a library declared at the top of the tree",
             replace("CMakeLists.txt", "stelvane_layering_check()", "add_library(helpers INTERFACE)\nstelvane_layering_check()"),
             "./CMakeLists.txt: helpers is a library declared at the top of the tree"),
            ("writers placed below the screens",
             replace("reports/export/CMakeLists.txt", "protocol)", "protocol screens)"),
             "reports/export/CMakeLists.txt:1: reports_export links screens from screens/, a higher layer"),
            ("a link written in another folder's listfile, named where it is written",
             append("screens/CMakeLists.txt", "# the secret's writers, from the screens\n"
                                              "target_link_libraries(platform_secret PRIVATE reports_export)\n"),
             "screens/CMakeLists.txt:3: platform_secret links reports_export from reports/export/, a higher layer"),
            ("a link under a condition",
             append(foundation, "target_link_libraries(foundation PUBLIC $<$<BOOL:1>:reports_export>)\n"), up.format(2)),
            ("a private one, under a condition",
             append(foundation, "target_link_libraries(foundation PRIVATE $<$<CONFIG:Release>:reports_export>)\n"),
             up.format(2)),
            ("a library taken from a property",
             append(foundation, "set_target_properties(foundation PROPERTIES WRITERS reports_export)\n"
                                "target_link_libraries(foundation PRIVATE $<TARGET_PROPERTY:foundation,WRITERS>)\n"),
             up.format(3)),
            ("through an alias",
             both(append("reports/export/CMakeLists.txt", "add_library(stelvane::reports_export ALIAS reports_export)\n"),
                  append(foundation, "target_link_libraries(foundation PRIVATE stelvane::reports_export)\n")),
             up.format(2)),
            ("through an imported target",
             append(foundation, "add_library(ui::writers INTERFACE IMPORTED)\n"
                                "set_target_properties(ui::writers PROPERTIES INTERFACE_LINK_LIBRARIES reports_export)\n"
                                "target_link_libraries(foundation PRIVATE ui::writers)\n"),
             "foundation links reports_export from reports/export/, a higher layer"),
            ("a link under a condition that closes a cycle, which the file API leaves out",
             append("toolkit/CMakeLists.txt", "target_link_libraries(toolkit PUBLIC $<$<BOOL:1>:screens>)\n"),
             ("toolkit/CMakeLists.txt:2: toolkit links screens from screens/, a higher layer",
              "links go round in a cycle: screens -> toolkit -> screens")),
        ]
        self.assert_refused(cases)

    def test_what_each_file_includes_is_judged_however_it_is_read(self):
        not_linked = "includes screens/List.h from screens/ (screens), which toolkit does not link"
        cases = [
            ("a lower library's header read after the file it includes, which is not opened twice",
             both(append("toolkit/Late.h", '#pragma once\n#include "screens/List.h"\n'),
                  append("screens/List.cpp", '#include "toolkit/Late.h"\n')),
             f"toolkit/Late.h: {not_linked}"),
            ("a file of another name that a source reads first is held to a header's rules",
             both(append("foundation/Secrets.def", '#include "platform/secret/Secret.h"\n'),
                  append("foundation/Core.cpp", '#include "foundation/Secrets.def"\n')),
             "foundation/Secrets.def: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which foundation links only privately"),
            ("a header beside a file named as a build tree's cache",
             both(append("toolkit/legacy/CMakeCache.txt", "# not a build tree\n"),
                  append("toolkit/legacy/Old.h", '#include "screens/List.h"\n')),
             f"toolkit/legacy/Old.h: {not_linked}"),
            ("a header nothing reads, past another system's header it includes",
             append("toolkit/WindowsShell.h", '#pragma once\n#include <windows.h>\n#include "screens/List.h"\n'),
             f"toolkit/WindowsShell.h: {not_linked}"),
            ("a header some program precompiles, included by a library that does not link it",
             both(append("app/CMakeLists.txt",
                         "target_precompile_headers(stelvane PRIVATE ${PROJECT_SOURCE_DIR}/screens/List.h)\n"),
                  append("toolkit/Widget.cpp", '#include "screens/List.h"\n')),
             f"toolkit/Widget.cpp: {not_linked}"),
            ("the template of a source the build writes and has not written yet",
             both(append("toolkit/Generated.cpp.in", '#include "screens/List.h"\n'),
                  append("toolkit/CMakeLists.txt", GENERATED)),
             f"toolkit/Generated.cpp.in: {not_linked}"),
            ("an archive linked by name with -l from a folder given with -L",
             append("toolkit/CMakeLists.txt",
                    "target_link_libraries(toolkit PUBLIC -L${PROJECT_BINARY_DIR}/screens -lscreens)\n"),
             ("toolkit/CMakeLists.txt:2: links ", "/screens/libscreens.a, the archive of screens, by its path",
              "toolkit/CMakeLists.txt:2: toolkit links screens from screens/, a higher layer")),
            ("an archive's path among a library's link options",
             append("toolkit/CMakeLists.txt",
                    "target_link_options(toolkit INTERFACE ${PROJECT_BINARY_DIR}/screens/libscreens.a)\n"),
             "/screens/libscreens.a, the archive of screens, by its path (into test_toolkit)"),
            ("-L and -l in a program's LINK_FLAGS",
             append("tests/toolkit/CMakeLists.txt",
                    'set_target_properties(test_toolkit PROPERTIES LINK_FLAGS '
                    '"-L${PROJECT_BINARY_DIR}/screens -lscreens")\n'),
             ("tests/toolkit/CMakeLists.txt: links ", "/screens/libscreens.a, the archive of screens, by its path "
                                                      "(into test_toolkit)")),
        ]
        self.assert_refused(cases)

    def test_right_builds_pass(self):
        self.assert_passed([
            ("-MP among a target's compile options",
             append("toolkit/CMakeLists.txt", "target_compile_options(toolkit PRIVATE -MP)\n")),
            ("a header whose name holds a space",
             both(append("foundation/Core Detail.h", "#pragma once\n"),
                  append("foundation/Core.cpp", '#include "foundation/Core Detail.h"\n'))),
            ("a header nothing reads in this configuration, which includes another system's header",
             both(append("toolkit/WindowsShell.h", "#pragma once\n#include <windows.h>\n"),
                  append("toolkit/Widget.cpp", '#ifdef _WIN32\n#include "toolkit/WindowsShell.h"\n#endif\n'))),
            ("a source the build writes from a template of its folder, not written yet",
             both(append("toolkit/Generated.cpp.in", '#include "toolkit/Widget.h"\n'),
                  append("toolkit/CMakeLists.txt", GENERATED))),
            ("a program in a folder the layers do not name",
             both(append("tools/CMakeLists.txt", "fixture_program(generate foundation)\n"),
                  append("tools/Generate.cpp", '#include "foundation/Core.h"\nint main() {}\n'))),
        ])

    def test_each_fault_is_told_once(self):
        # Each case: what is told, and on how many lines a text of it appears.
        cases = [
            ("a link by name that closes a cycle, which is no link by the archive's path",
             append("foundation/CMakeLists.txt", "target_link_libraries(foundation PUBLIC $<$<BOOL:1>:toolkit>)\n"),
             "foundation/CMakeLists.txt:2: links go round in a cycle: foundation -> toolkit -> foundation",
             "by its path", 0),
            ("a precompiled header every library reuses includes what most of them do not link",
             append("cmake/pch/library.h", '#include "foundation/Core.h"\n'),
             ("cmake/pch/library.h: includes foundation/Core.h from foundation/ (foundation), which platform_base, "
              "platform_secret, reports_export and 1 more do not link; it reaches 4 compiled files"),
             "foundation/Core.h from", 1),
        ]
        for description, edit, expected, text, lines in cases:
            with self.subTest(description):
                code, errors = self.run_check(edit)
                self.assertEqual(code, 1, errors)
                for fault in [expected] if isinstance(expected, str) else expected:
                    self.assertIn(fault, errors)
                self.assertEqual(sum(text in line for line in errors.splitlines()), lines, errors)


if __name__ == "__main__":
    unittest.main()
