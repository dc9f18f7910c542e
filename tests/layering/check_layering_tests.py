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

# A header whose file name has a byte that is not UTF-8 (Latin-1's é), as os functions take it.
LATIN1_HEADER = "toolkit/Caf\udce9.h"
SCREEN = "${PROJECT_SOURCE_DIR}/screens/List.h"
SCREENS_ARCHIVE = "${PROJECT_BINARY_DIR}/screens/libscreens.a"
CLANG = "__clang__" in subprocess.run([os.environ.get("CXX", "c++"), "-dM", "-E", "-x", "c++", os.devnull],
                                      capture_output=True, text=True).stdout


def append(relative, text):
    """Appends to a file of the tree (made if need be); a surrogate in the text stands for its byte."""
    def apply(root):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8", errors="surrogateescape") as out:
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


def link(relative, target):
    """A symbolic link in the tree to `target`, which need not be there."""
    def apply(root):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.symlink(target, path)
    return apply


def once_configured(edit):
    """An edit CMake does not see, made after the project is configured: an editor's lock file, say."""
    edit.once_configured = True
    return edit


def configured_with(edit, *arguments):
    """An edit whose project is configured afresh with the arguments ({root} is the tree's folder): CMake reads
    a toolchain file only on a build folder's first configure."""
    edit.arguments = list(arguments)
    return edit


def read_late(text):
    """A toolkit header with the text, which a screen reads after it read what the text includes."""
    return both(append("toolkit/Late.h", "#pragma once\n" + text),
                append("screens/List.cpp", '#include "toolkit/Late.h"\n'))


def toolkit_option(option):
    return append("toolkit/CMakeLists.txt", f"target_compile_options(toolkit PRIVATE {option})\n")


def generated(output, inputs, command=None):
    """A file of toolkit's the build writes from files of its folder: a copy of the first by default."""
    command = command or "${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/" + f"{inputs[0]} {output}"
    return append("toolkit/CMakeLists.txt", f"add_custom_command(OUTPUT {output} COMMAND {command} "
                                            f"DEPENDS {' '.join(inputs)})\ntarget_sources(toolkit PRIVATE {output})\n")


class LayeringCheck(unittest.TestCase):
    """Each case edits the project as laid, configures it again when its listfiles changed, and
    runs the check, which reads the configured tree."""

    @classmethod
    def setUpClass(cls):
        cls.place = tempfile.mkdtemp()
        cls.root, cls.build = os.path.join(cls.place, "tree"), os.path.join(cls.place, "build")
        cls.configured, cls.arguments = None, []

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
        later = getattr(edit, "once_configured", False)
        if edit and not later:
            edit(self.root)
        # Configured again only when what CMake reads changed: a listfile, or the files a folder holds; afresh for
        # other arguments, or after them.
        layout = []
        for directory, _, names in sorted(os.walk(self.root)):
            for name in sorted(names):
                listfile = name.endswith(("CMakeLists.txt", ".cmake"))
                with open(os.path.join(directory, name)) if listfile else open(os.devnull) as text:
                    layout.append((directory, name, text.read()))
        arguments = [argument.format(root=self.root) for argument in getattr(edit, "arguments", [])]
        if arguments or self.arguments:
            shutil.rmtree(self.build, ignore_errors=True)
        if layout != self.configured or arguments or self.arguments:
            configure = subprocess.run([CMAKE, "-S", self.root, "-B", self.build, "-G", "Ninja",
                                        f"-DLAYERING_MODULES={os.path.dirname(CHECKER)}", *arguments],
                                       capture_output=True, text=True)
            self.assertEqual(configure.returncode, 0, configure.stderr)
            type(self).configured, type(self).arguments = layout, arguments
        if later:
            edit(self.root)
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
             f"toolkit/CMakeLists.txt: toolkit's unity build includes {not_linked}"),
            ("a toolkit source named .cxx",
             both(append("toolkit/Extra.cxx", '#include "screens/List.h"\n'),
                  append(toolkit, "target_sources(toolkit PRIVATE Extra.cxx)\n")),
             f"toolkit/Extra.cxx: includes {not_linked}"),
            ("the screens linked by the path of their archive",
             append(toolkit, "target_link_libraries(toolkit PUBLIC ${PROJECT_BINARY_DIR}/screens/libscreens.a)\n"),
             ("toolkit/CMakeLists.txt:2: links ", "/screens/libscreens.a, the archive of screens, by its path (into "
                                                  "stelvane and test_toolkit); CMake does not know it as screens",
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
        # A lower library's header read after the file it includes, which is not opened twice: its include line,
        # however written, is read again.
        cases = [(f"a header read late, its include line {how}", read_late(text), f"toolkit/Late.h: {not_linked}")
                 for how, text in [("written plainly", '#include "screens/List.h"\n'),
                                   ("continued by a backslash", '#include \\\n"screens/List.h"\n'),
                                   ("with a comment before the name", '#include /* the list */ "screens/List.h"\n'),
                                   ("written %:include", '%:include "screens/List.h"\n'),
                                   ("from a folder named ./", '#include "./screens/List.h"\n'),
                                   ("through another folder and back", '#include "foundation/../screens/List.h"\n'),
                                   ("naming it by a macro of another header",
                                    '#include "toolkit/Names.h"\n#include LIST\n')]]
        cases[-1] = cases[-1][:1] + (both(cases[-1][1], append("toolkit/Names.h", '#pragma once\n'
                                                                                   '#define LIST "screens/List.h"\n')),
                                     cases[-1][2])
        self.assert_refused(cases + [
            ("a header read late, naming its include by a macro of another header of its library read before it",
             both(append("toolkit/Names.h", '#pragma once\n#define LIST "screens/List.h"\n'),
                  append("screens/List.cpp", '#include "toolkit/Names.h"\n'), read_late("#include LIST\n")),
             f"toolkit/Late.h: {not_linked}"),
            ("a file of another name that a source reads first is held to a header's rules",
             both(append("foundation/Secrets.def", '#include "platform/secret/Secret.h"\n'),
                  append("foundation/Core.cpp", '#include "foundation/Secrets.def"\n')),
             "foundation/Secrets.def: includes platform/secret/Secret.h from platform/secret/ (platform_secret), "
             "which foundation links only privately"),
            ("a file of another name that nothing reads", append("toolkit/Widgets.def", '#include "screens/List.h"\n'),
             f"toolkit/Widgets.def: {not_linked}"),
            ("a file of another name that nothing reads, its first line after a byte-order mark",
             append("toolkit/Widgets.def", '\ufeff#include "screens/List.h"\n'), f"toolkit/Widgets.def: {not_linked}"),
            ("a header nothing reads in a hidden folder",
             append("toolkit/.legacy/Old.h", '#include "screens/List.h"\n'), f"toolkit/.legacy/Old.h: {not_linked}"),
            ("a header beside a build tree's cache and a file named as its folder",
             both(append("toolkit/legacy/CMakeCache.txt", "# not a build tree\n"),
                  append("toolkit/legacy/CMakeFiles", "not a folder\n"),
                  append("toolkit/legacy/Old.h", '#include "screens/List.h"\n')),
             f"toolkit/legacy/Old.h: {not_linked}"),
            ("a header in a build tree of another source tree",
             both(append("toolkit/legacy/CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere\n"),
                  append("toolkit/legacy/CMakeFiles/cmake.check_cache", "# a build tree's\n"),
                  append("toolkit/legacy/Old.h", '#include "screens/List.h"\n')),
             f"toolkit/legacy/Old.h: {not_linked}"),
            ("a header whose file name has a byte that is not UTF-8",
             both(append(LATIN1_HEADER, '#pragma once\n#include "screens/List.h"\n'),
                  append("toolkit/Widget.cpp", f'#include "{LATIN1_HEADER}"\n')),
             f"toolkit/Caf\\xe9.h: {not_linked}"),
            ("a header nothing reads, past another system's header it includes",
             append("toolkit/WindowsShell.h", '#pragma once\n#include <windows.h>\n#include "screens/List.h"\n'),
             f"toolkit/WindowsShell.h: {not_linked}"),
            ("a header some program precompiles, included by a library that does not link it",
             both(append("app/CMakeLists.txt",
                         "target_precompile_headers(stelvane PRIVATE ${PROJECT_SOURCE_DIR}/screens/List.h)\n"),
                  append("toolkit/Widget.cpp", '#include "screens/List.h"\n')),
             f"toolkit/Widget.cpp: {not_linked}"),
            ("a header of a library that only a program precompiles",
             both(append("app/CMakeLists.txt",
                         "target_precompile_headers(stelvane PRIVATE ${PROJECT_SOURCE_DIR}/toolkit/Precompiled.h)\n"),
                  append("toolkit/Precompiled.h", '#include "screens/List.h"\n')),
             f"toolkit/Precompiled.h: {not_linked}"),
            ("the template of a source the build writes and has not written yet",
             both(append("toolkit/Generated.cpp.in", '#include "screens/List.h"\n'),
                  generated("Generated.cpp", ["Generated.cpp.in"])),
             f"toolkit/Generated.cpp.in: {not_linked}"),
            ("the template of a source a script writes, listed after the script",
             both(append("toolkit/Generated.cpp.in", '#include "screens/List.h"\n'),
                  append("toolkit/make.cmake", "configure_file(${SOURCE}/Generated.cpp.in Generated.cpp)\n"),
                  generated("Generated.cpp", ["make.cmake", "Generated.cpp.in"],
                            "${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} -P make.cmake")),
             f"toolkit/Generated.cpp.in: {not_linked}"),
            ("a template whose include names the build fills in",
             both(append("toolkit/Generated.cpp.in", '#include "@HEADER@"\n'),
                  append("toolkit/make.cmake", "configure_file(${SOURCE}/Generated.cpp.in Generated.cpp)\n"),
                  generated("Generated.cpp", ["Generated.cpp.in", "make.cmake"],
                            "${CMAKE_COMMAND} -DHEADER=screens/List.h -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} "
                            "-P make.cmake")),
             "toolkit/Generated.cpp.in: the build writes toolkit/Generated.cpp from it, filling in what it "
             "includes, which the check cannot judge"),
        ])

    def test_what_a_compile_reads_however_its_command_gives_it_is_judged(self):
        forces_in = ("toolkit/CMakeLists.txt: toolkit's compile command forces in screens/List.h from screens/ "
                     "(screens), which toolkit does not link")
        spellings = ["-include" + SCREEN, "--include=" + SCREEN, f"SHELL:--include {SCREEN}", f"-Wp,-include,{SCREEN}",
                     f"SHELL:-Xpreprocessor -include -Xpreprocessor {SCREEN}", f"SHELL:-imacros {SCREEN}",
                     "-imacros" + SCREEN] + ([f"SHELL:-Xclang -include -Xclang {SCREEN}"] if CLANG else [])
        # An option only one compiler knows, that reads a file the check is not told of.
        unknown = f"SHELL:-Xclang -include{SCREEN}" if CLANG else f"SHELL:--imacro {SCREEN}"

        def response_file(root):
            append("toolkit/options.rsp", f"-include {root}/screens/List.h\n")(root)
            toolkit_option("@${CMAKE_CURRENT_SOURCE_DIR}/options.rsp")(root)
        self.assert_refused([(f"a forced include given as {spelling}", toolkit_option(spelling), forces_in)
                             for spelling in spellings] + [
            ("a file read through an option the check does not know", toolkit_option(unknown),
             ("toolkit/CMakeLists.txt: toolkit's compile reads screens/List.h, ", " by a way the check does not "
                                                                                  "follow (")),
            ("options in a response file", response_file,
             ("toolkit/CMakeLists.txt: toolkit's compile command gives @", "/toolkit/options.rsp, which the check "
                                                                           "does not read")),
            ("an include folder a launcher gives through the environment",
             both(append("toolkit/CMakeLists.txt", "set_target_properties(toolkit PROPERTIES CXX_COMPILER_LAUNCHER "
                                                   '"${CMAKE_COMMAND};-E;env;CPATH=${PROJECT_SOURCE_DIR}/screens")\n'),
                  append("toolkit/Widget.cpp", '#include "List.h"\n')),
             "toolkit/Widget.cpp: includes screens/List.h from screens/ (screens), which toolkit does not link"),
            ("a launcher the check cannot follow",
             append("toolkit/CMakeLists.txt", "set_target_properties(toolkit PROPERTIES CXX_COMPILER_LAUNCHER "
                                              '"/usr/bin/python3;${CMAKE_CURRENT_SOURCE_DIR}/wrap.py")\n'),
             ("toolkit/CMakeLists.txt: toolkit compiles through /usr/bin/python3 ", "/toolkit/wrap.py, a launcher "
                                                                                     "the check cannot follow")),
            ("a screen's header copied into toolkit's build folder",
             both(append("toolkit/CMakeLists.txt",
                         "file(COPY ${PROJECT_SOURCE_DIR}/screens/List.h\n"
                         "     DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/copied)\n"
                         "target_include_directories(toolkit PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/copied)\n"),
                  append("toolkit/Widget.cpp", '#include "List.h"\n')),
             "toolkit/Widget.cpp: includes screens/List.h from screens/ (screens), which toolkit does not link"),
        ])

    def test_an_archive_or_object_linked_by_its_path_is_refused_where_written(self):
        # Each way has toolkit, or a program, link the screens' archive or objects.
        by_path = "/screens/libscreens.a, the archive of screens, by its path (into {}); CMake does not know it as " \
                  "screens, so it does not build screens first: link screens by name"
        in_toolkit, up = "toolkit/CMakeLists.txt: links ", "toolkit/CMakeLists.txt{}: toolkit links screens from " \
                                                           "screens/, a higher layer"
        program = "tests/toolkit/CMakeLists.txt"
        by_name_too = "/screens/libscreens.a, the archive of screens, by its path (into test_toolkit); it links " \
                      "screens by name too: give screens only by name"
        cases = [
            (f"an archive's path in a program's {where}{', which links screens by name too' if too else ''}",
             append(program, text + ("target_link_libraries(test_toolkit PRIVATE screens)\n" if too else "")),
             (f"{program}: links ", by_name_too if too else by_path.format("test_toolkit")))
            for where, text in [
                ("LINK_FLAGS", f'set_target_properties(test_toolkit PROPERTIES LINK_FLAGS "{SCREENS_ARCHIVE}")\n'),
                ("CMAKE_EXE_LINKER_FLAGS", f'string(APPEND CMAKE_EXE_LINKER_FLAGS " {SCREENS_ARCHIVE}")\n')]
            for too in (False, True)]
        cases += [
            (f"an archive's path among a library's link options, as {how}",
             append("toolkit/CMakeLists.txt", f"target_link_options(toolkit INTERFACE {option})\n"),
             (in_toolkit, by_path.format("stelvane and test_toolkit"), up.format("")))
            for how, option in [("a path", SCREENS_ARCHIVE), ("LINKER:", "LINKER:" + SCREENS_ARCHIVE),
                                ("SHELL:", f'"SHELL:-Wl,--whole-archive {SCREENS_ARCHIVE} -Wl,--no-whole-archive"')]]
        cases += [
            (f"an archive linked as -l from a folder given with {how}", edit,
             (f"{site}: links the archive of screens as -lscreens (into {into}); CMake does not know it as screens",
              ) + ((up.format(site[22:]),) if site.startswith("toolkit") else ()))
            for how, edit, site, into in [
                ("-L<folder>", append("toolkit/CMakeLists.txt", "target_link_libraries(toolkit PUBLIC "
                                                                "-L${PROJECT_BINARY_DIR}/screens -lscreens)\n"),
                 "toolkit/CMakeLists.txt:2", "stelvane and test_toolkit"),
                ("-L <folder>, two words",
                 append("toolkit/CMakeLists.txt", "target_link_options(toolkit INTERFACE "
                                                  "-L ${PROJECT_BINARY_DIR}/screens -lscreens)\n"),
                 "toolkit/CMakeLists.txt", "stelvane and test_toolkit"),
                ("-L<folder> in a program's LINK_FLAGS",
                 append(program, 'set_target_properties(test_toolkit PROPERTIES LINK_FLAGS '
                                 '"-L${PROJECT_BINARY_DIR}/screens -lscreens")\n'), program, "test_toolkit")]]
        cases += [
            ("an archive's path, though the program links the screens by name too",
             both(append("toolkit/CMakeLists.txt", f"target_link_libraries(toolkit PUBLIC {SCREENS_ARCHIVE})\n"),
                  append(program, "target_link_libraries(test_toolkit PRIVATE screens)\n")),
             ("toolkit/CMakeLists.txt:2: links ", by_path.format("stelvane and test_toolkit"), up.format(":2"))),
            ("an object of the screens among toolkit's sources",
             append("toolkit/CMakeLists.txt",
                    "set(object ${PROJECT_BINARY_DIR}/screens/CMakeFiles/screens.dir/Unity/unity_0_cxx.cxx.o)\n"
                    "set_source_files_properties(${object} PROPERTIES GENERATED ON EXTERNAL_OBJECT ON)\n"
                    "target_sources(toolkit PRIVATE ${object})\n"),
             ("toolkit/CMakeLists.txt:4: links ", "/screens/CMakeFiles/screens.dir/Unity/unity_0_cxx.cxx.o, an object "
                                                  "of screens, by its path (into toolkit)", up.format(":4"))),
            ("an object a custom command compiles",
             append("toolkit/CMakeLists.txt",
                    "add_custom_command(OUTPUT extra.o COMMAND ${CMAKE_CXX_COMPILER} -I${PROJECT_SOURCE_DIR} "
                    "-c ${PROJECT_SOURCE_DIR}/screens/List.cpp -o extra.o)\n"
                    "set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/extra.o PROPERTIES GENERATED ON "
                    "EXTERNAL_OBJECT ON)\ntarget_sources(toolkit PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/extra.o)\n"),
             "toolkit/CMakeLists.txt:4: toolkit links toolkit/extra.o, which a custom command makes, so that the "
             "check cannot judge what it compiled (into toolkit)"),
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
                  generated("Generated.cpp", ["Generated.cpp.in"]))),
            ("a program in a folder the layers do not name",
             both(append("tools/CMakeLists.txt", "fixture_program(generate foundation)\n"),
                  append("tools/Generate.cpp", '#include "foundation/Core.h"\nint main() {}\n'))),
            ("a header the build writes from a template of the folder that includes it",
             both(append("toolkit/Config.h.in", '#include "foundation/Core.h"\n'),
                  generated("Config.h", ["Config.h.in"]),
                  append("toolkit/CMakeLists.txt", "target_include_directories(toolkit PRIVATE "
                                                   "${CMAKE_CURRENT_BINARY_DIR})\n"),
                  append("toolkit/Widget.cpp", '#include "Config.h"\n'))),
            ("a header read again on its own, whose raw string holds an include of what it links privately",
             both(replace("toolkit/CMakeLists.txt", "PRIVATE toolkit_parts", "PRIVATE toolkit_parts platform_base"),
                  append("toolkit/Widget.h", 'const char* text = R"x(\n#include "platform/base/Base.h"\n)x";\n'))),
            ("a byte that is not UTF-8 in a string of a header a compile reads, and of one read on its own",
             both(append("foundation/Core.h", 'const char* latin = "caf\udce9";\n'),
                  append("toolkit/Unused.h", '#pragma once\nconst char* latin = "caf\udce9";\n'))),
            ("a header whose file name has a byte that is not UTF-8",
             both(append(LATIN1_HEADER, '#pragma once\n#include "foundation/Core.h"\n'),
                  append("toolkit/Widget.cpp", f'#include "{LATIN1_HEADER}"\n'))),
            ("a top-level compile_commands.json linking into a build folder not made yet",
             link("compile_commands.json", "build-debug/compile_commands.json")),
            ("an editor's lock file beside a source, come since the configure",
             once_configured(link("toolkit/.#Widget.cpp", "user@host.4242:1700000000"))),
            ("a header name two libraries hold, included where the include path finds toolkit's",
             both(append("toolkit/CMakeLists.txt",
                         "target_include_directories(toolkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/palette)\n"),
                  append("toolkit/palette/Palette.h", "#pragma once\n"),
                  append("screens/Palette.h", "#pragma once\n"),
                  append("toolkit/Shades.h", "#pragma once\n#include <Palette.h>\n"),
                  # Read alone, after both palettes: toolkit's include of its own is passed over.
                  append("screens/Board.h", '#pragma once\n#include "screens/Palette.h"\n'
                                            '#include "toolkit/palette/Palette.h"\n#include "toolkit/Shades.h"\n'))),
            ("a public link given only to the build's interface",
             replace("toolkit/CMakeLists.txt", "DEPENDS foundation",
                     "DEPENDS $<BUILD_INTERFACE:foundation> $<INSTALL_INTERFACE:stelvane::foundation>")),
            ("a header configure_file writes whose text is another library's header's",
             both(append("toolkit/Config.h.in", "#pragma once\n#define COLOURS @COLOURS@\n"),
                  append("screens/Config.h", "#pragma once\n#define COLOURS 256\n"),
                  append("toolkit/CMakeLists.txt",
                         "set(COLOURS 256)\nconfigure_file(Config.h.in Config.h)\n"
                         "target_include_directories(toolkit PRIVATE ${CMAKE_CURRENT_BINARY_DIR})\n"),
                  append("toolkit/Widget.cpp", '#include "Config.h"\n'))),
            ("compiles through ccache, with its environment set",
             append("toolkit/CMakeLists.txt",
                    "set_target_properties(toolkit PROPERTIES CXX_COMPILER_LAUNCHER "
                    '"${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${PROJECT_SOURCE_DIR};ccache")\n')),
        ])

    def test_each_fault_is_told_once(self):
        # Each case: what is told, and on how many lines a text of it appears.
        defaults, forced_in = "#pragma once\n#define SCREEN_WIDTH 1024\n", "forces in screens/Defaults.h from screens/"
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
            ("a link up the layers round a cycle that includes follow",
             both(replace("foundation/CMakeLists.txt", "DEPENDS platform_base", "DEPENDS platform_base toolkit"),
                  append("foundation/Core.cpp", '#include "toolkit/Widget.h"\n')),
             "foundation/CMakeLists.txt: links go round in a cycle: foundation -> toolkit -> foundation",
             "go round in a cycle", 1),
            ("unity batches that each include what toolkit does not link",
             both(append("toolkit/CMakeLists.txt",
                         "set_target_properties(toolkit PROPERTIES UNITY_BUILD_BATCH_SIZE 1 "
                         'UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \\"screens/List.h\\"")\n'),
                  append("toolkit/Widget2.cpp", "int two;\n")),
             "toolkit/CMakeLists.txt: toolkit's unity build includes screens/List.h from screens/ (screens), which "
             "toolkit does not link; it reaches 2 compiled files", "includes screens/List.h from", 1),
            ("an archive's path among a library's link options, which two programs link",
             append("toolkit/CMakeLists.txt", f"target_link_options(toolkit INTERFACE LINKER:{SCREENS_ARCHIVE})\n"),
             "the archive of screens, by its path (into stelvane and test_toolkit)", "the archive of screens", 1),
            ("a compile the preprocessor fails on, in one line with its first error and no list of what it read",
             append("toolkit/Widget.cpp", "#error the widget is not ready\n"),
             ("toolkit/Widget.cpp:4:2: the preprocessor fails for toolkit: ", "the widget is not ready"), "Core.h", 0),
            ("a forced include every compile takes from a toolchain file, where the toolchain file writes it",
             configured_with(both(append("screens/Defaults.h", defaults),
                                  append("cmake/toolchain.cmake", 'set(CMAKE_CXX_FLAGS_INIT '
                                         '"-include ${CMAKE_CURRENT_LIST_DIR}/../screens/Defaults.h")\n')),
                             "-DCMAKE_TOOLCHAIN_FILE={root}/cmake/toolchain.cmake"),
             f"cmake/toolchain.cmake:1: CMAKE_CXX_FLAGS {forced_in}", f"CMAKE_CXX_FLAGS {forced_in}", 1),
            ("a forced include every compile takes from the cache",
             configured_with(append("screens/Defaults.h", defaults),
                             "-DCMAKE_CXX_FLAGS=-include {root}/screens/Defaults.h"),
             f"/build/CMakeCache.txt: CMAKE_CXX_FLAGS {forced_in}", f"CMAKE_CXX_FLAGS {forced_in}", 1),
            ("a link as -l, which is by name, not by its path",
             append("toolkit/CMakeLists.txt",
                    "target_link_libraries(toolkit PUBLIC -L${PROJECT_BINARY_DIR}/screens -lscreens)\n"),
             "toolkit/CMakeLists.txt:2: links the archive of screens as -lscreens", "by its path", 0),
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
