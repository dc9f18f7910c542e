#!/usr/bin/python3
"""Fails on any #include of a file whose library the including file's target does not link, on
any file that belongs to no target, on a library that compiles a file outside its folder, and
on any link up the layers or round a cycle.

Usage: check_layering.py <build>/layering/targets.txt <source root>

The map is written by cmake/Layering.cmake.

Every C++ file of the tree belongs to a target. A file a target lists (its sources, its
precompiled header) belongs to that target. Any other file belongs to the library of its
folder, or of the nearest folder above that has one; in a folder of programs only (tests,
benchmarks, fuzz targets), to those programs. A folder holds one library at most, so that a
header has one library. Targets declared at the top own no folder, nor does a library whose
files all lie elsewhere (a precompiled header's anchor, made in the build tree). A library
compiles only files of its own folder and the folders below it: a file it compiled from another
folder would be held to that folder's links. A file two targets list is held to the links of
each.

Includes are read as the compiler reads them: a line a backslash ends goes on in the next, a
comment is a space, and #include_next, #import and "%:" for "#" bring files in too. An include
whose file a macro names (#include HEADER) is refused: this check cannot follow it.
An include is found as the compiler finds it: beside the including file (when written in
quotes), then in the include folders of the file's target (its own, and those its links export
to it, include folders given in compile options too), then at the root of the tree. An include
in quotes found nowhere, in the tree or among the packages' folders, is reported: it names
a folder this check was not told of. Any file an include reaches is read in turn, whatever its
name. A compile option that forces a file in (-include), include folders set on one source file,
and an include folder of the tree in the flags of every target are refused.
A file the build writes (in the build folder the map names, or in a build tree inside the tree)
belongs to what uses it: a header found there is read as part of the file that includes it, and
a source there as part of the targets that compile it, held to their links.

A library's header is what its users include: it may include the library itself and what
the library exports (its public links, and theirs, transitively), but not what the library
links privately, even when a public link exports that too. Its sources, and its precompiled
header, may include what it links publicly or privately, and what those export.
Test programs may share each other's header-only fixtures; the libraries those use they must
link themselves. Files of two libraries may not include each other round a cycle.

Links go down the layers: a library takes the place of the longest entry of the map's order
that is its folder or a folder above it, and may link only libraries of that place or below.
A library placed nowhere is refused, and so is any cycle of links, within one place too. A
library declared at the top of the tree or in cmake/ has no place and is refused, but for the
precompiled header's, which sits below every layer. A link to an alias is a link to its
target. Sources given by generator expressions are read for every file they may give. A
link written as a generator expression is read for the libraries it may name (whatever its
condition), or refused when it names them in a way this check cannot read; so is an include
folder. A link written in another folder's listfile is named where it is written.
"""

import json
import os
import re
import shlex
import sys
from collections import defaultdict

SOURCE_EXTENSIONS = (".cpp", ".cc", ".c")
HEADER_EXTENSIONS = (".h", ".hpp", ".hh", ".inc", ".ipp")
# A directive that brings a file in: #include, #include_next or #import, "%:" standing for "#".
DIRECTIVE = re.compile(r'^[ \t]*(?:#|%:)[ \t]*(?:include_next|include|import)\b[ \t]*(.*)$', re.S)
NAMED = re.compile(r'([<"])([^">]+)[">]')
BLOCK_COMMENT = re.compile(r'/\*.*?\*/', re.S)
# A backslash that ends a line (spaces after it too, as the compiler allows) joins the next to it.
CONTINUED = re.compile(r'\\[ \t\f\v\r]*$')
# Above every layer: test programs, benchmarks and fuzz targets may link anything.
UNLAYERED = ("tests", "bench", "fuzz")
LIBRARY_KINDS = ("STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
# Generator expressions that pass their value on as the library linked.
PASSING = ("BUILD_INTERFACE", "BUILD_LOCAL_INTERFACE", "INSTALL_INTERFACE", "TARGET_NAME_IF_EXISTS",
           "COMPILE_ONLY", "DEVICE_LINK", "HOST_LINK")


# Compile options that add an include folder, the folder joined or in the next word.
FOLDER_OPTIONS = ("-isystem", "-idirafter", "-iquote", "-I", "--include-directory-after=", "--include-directory=")
# Compile options that force a file into every file compiled, or make include folders in ways
# this check does not follow; refused wherever they are given.
FORCING_OPTIONS = ("-include", "-imacros", "--include", "-iprefix", "-iwithprefix", "-iwithprefixbefore",
                   "-include-pch", "--imacros")


class Unreadable(Exception):
    pass


# CMake's marks around what a listfile of another folder linked to a target: "::@(<id>)" opens
# them, "::@" closes them.
ELSEWHERE_OPEN, ELSEWHERE_CLOSE = "::@(", "::@"
LINK_CALL = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.I)


def split_outside_expressions(text, separator):
    """The text cut at each separator that lies outside every $<...>."""
    parts, depth, start, at = [], 0, 0, 0
    while at < len(text):
        if text.startswith("$<", at):
            depth += 1
            at += 2
            continue
        if text[at] == ">" and depth:
            depth -= 1
        elif text[at] == separator and not depth:
            parts.append(text[start:at])
            start = at + 1
        at += 1
    if depth:
        raise Unreadable("a $< is never closed")
    parts.append(text[start:])
    return parts


def one_expression(item):
    """The head and value (None without a colon) of the $<head:value> that is the whole item."""
    depth, at, closed = 0, 0, None
    while at < len(item) and closed is None:
        if item.startswith("$<", at):
            depth += 1
            at += 1
        elif item[at] == ">" and depth:
            depth -= 1
            closed = at if not depth else None
        elif not depth:
            break
        at += 1
    if closed != len(item) - 1:
        raise Unreadable(f"{item} is not one name")
    head, *value = split_outside_expressions(item[2:-1], ":")
    return head, item[len(head) + 3:-1] if value else None


def read_link(text, link_only=False):
    """(library, link only) for each library a link entry may name, whatever its conditions."""
    found = []
    for item in split_outside_expressions(text, ";"):
        if "$<" not in item and ">" not in item:
            if item:
                found.append((item, link_only))
            continue
        head, value = one_expression(item)
        if value is None:
            raise Unreadable(f"{item} gives no name")
        if head == "0":
            continue
        if head == "1" or head.startswith("$<"):
            # A condition: its value counts as linked, as it is in some build.
            found += read_link(value, link_only)
        elif head == "LINK_ONLY":
            found += read_link(value, True)
        elif head in PASSING:
            found += read_link(value, link_only)
        elif head == "IF":
            branches = split_outside_expressions(value, ",")
            if len(branches) != 3:
                raise Unreadable(f"{item} has not two branches")
            found += read_link(branches[1], link_only) + read_link(branches[2], link_only)
        elif head in ("LINK_LIBRARY", "LINK_GROUP"):
            for library in split_outside_expressions(value, ",")[1:]:
                found += read_link(library, link_only)
        else:
            raise Unreadable(f"$<{head}:...> gives no name this check can read")
    return found


def read_option_words(entries, names_outside):
    """The words of compile option entries, whatever their conditions: SHELL: ones cut as the
    shell cuts them. An option taken from a property of a target outside the project (a
    package's own options) is passed over; one of the project's targets is not read."""
    words = []
    for entry in rejoined(entries):
        try:
            leaves = [value for value, _ in read_link(entry)]
        except Unreadable:
            taken = re.fullmatch(r"\$<TARGET_PROPERTY:([^,<>$]+),[A-Z_]+>", entry)
            if taken and names_outside(taken.group(1)):
                continue
            raise
        for leaf in leaves:
            words += shlex.split(leaf[len("SHELL:"):]) if leaf.startswith("SHELL:") else [leaf]
    return words


def read_options(words):
    """(include folders as written, the options refused) of compile option words, in order."""
    folders, refused, at = [], [], 0
    while at < len(words):
        word = words[at]
        at += 1
        flag = next((flag for flag in FOLDER_OPTIONS if word.startswith(flag)), None)
        if flag:
            folder = word[len(flag):]
            if not folder and not flag.endswith("="):
                if at == len(words):
                    refused.append(word)
                    continue
                folder = words[at]
                at += 1
            folders.append(folder)
        elif word.startswith(FORCING_OPTIONS):
            if word in FORCING_OPTIONS and at < len(words):
                word += " " + words[at]
                at += 1
            refused.append(word)
    return folders, refused


def rejoined(entries):
    """The entries of a list property, with generator expressions cut at their ';' made whole."""
    whole, pending = [], None
    for entry in entries:
        pending = entry if pending is None else pending + ";" + entry
        if pending.count("$<") <= pending.count(">"):
            whole.append(pending)
            pending = None
    if pending is not None:
        whole.append(pending)
    return whole


class Project:
    def __init__(self, map_path, root):
        self.root = os.path.realpath(root)
        self.layers = []
        self.kind = {}
        self.folder = {}
        self.listed = defaultdict(set)       # file -> targets that list it
        self.precompiled = set()
        self.raw = defaultdict(list)         # (link, usage or include folder kind, target) -> entries
        self.link_faults = []
        self.alias = {}                      # another name -> the target
        self.source_settings = []            # (kind, target, file, value) set on one source file
        self.flags = []
        self.system_folders = []             # outside the tree: the compiler's and the packages'
        self.precompiling = set()            # targets that precompile a header
        self.binary = None                   # the build folder
        self.generated_sources = defaultdict(set)   # a source the build writes -> targets that compile it
        self._link_calls = None
        self._build_tree = {}
        with open(map_path, encoding="utf-8") as lines:
            for line in lines:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "layers":
                    self.layers = fields[1:]
                elif fields[0] == "target":
                    _, name, kind, folder = fields
                    self.kind[name] = kind
                    self.folder[name] = "" if folder == "." else folder
                elif fields[0] in ("source", "precompiled", "link", "usage", "include", "include_usage",
                                   "option", "option_usage"):
                    self.raw[fields[0], fields[1]].append(fields[2])
                elif fields[0] in ("source_include", "source_option"):
                    self.source_settings.append(tuple(fields))
                elif fields[0] == "alias":
                    self.alias[fields[1]] = fields[2]
                elif fields[0] == "flags":
                    self.flags.append(fields[1])
                elif fields[0] == "system_include":
                    self.system_folders.append(fields[1])
                elif fields[0] == "binary":
                    self.binary = os.path.realpath(fields[1])
        for name in self.kind:
            self.read_sources(name)
        self.links, self.public, self.private = defaultdict(list), defaultdict(list), defaultdict(set)
        self.link_origins = []               # (target, library, written in the target's folder)
        for name in self.kind:
            for linked, _ in self.read(name, "link"):
                self.links[name].append(linked)
            for linked, link_only in self.read(name, "usage"):
                self.links[name].append(linked)
                (self.private[name].add if link_only else self.public[name].append)(linked)
            self.private[name] -= set(self.public[name])
        written_here = {(name, linked) for name, linked, here in self.link_origins if here}
        # (target, library) linked only by a listfile of another folder
        self.written_elsewhere = {(name, linked) for name, linked, here in self.link_origins
                                  if not here and (name, linked) not in written_here}
        self.include_folders = {name: self.read_folders(name, "include") + self.read_option_folders(name, "option")
                                for name in self.kind}
        self.usage_folders = {name: self.read_folders(name, "include_usage")
                              + self.read_option_folders(name, "option_usage") for name in self.kind}
        self.read_source_settings()
        self.read_flags()
        self.read_compile_commands(os.path.join(os.path.dirname(os.path.dirname(map_path)), "compile_commands.json"))
        self.system_folders = [os.path.realpath(folder) for folder in dict.fromkeys(self.system_folders)
                               if os.path.isabs(folder)]
        self.libraries, self.programs = self.claims()
        self._exported, self._linked, self._search = {}, {}, {}

    def relative(self, path):
        """The path from the root of a file in the tree; None for others (and for expressions)."""
        if not os.path.isabs(path):
            return None
        path = os.path.realpath(path)
        return os.path.relpath(path, self.root) if path.startswith(self.root + os.sep) else None

    def in_build_folder(self, path):
        """Whether a full path is the build folder or lies in it."""
        path = os.path.realpath(path)
        return self.binary is not None and (path == self.binary or path.startswith(self.binary + os.sep))

    def generated(self, path):
        """Whether the file (from the root, or a full path outside the tree) is one the build
        writes: it lies in the build folder, or in a build tree inside the source tree."""
        return self.in_build_folder(path) if os.path.isabs(path) else self.in_build_tree(path)

    def in_build_tree(self, relative):
        folder = os.path.dirname(relative)
        if folder not in self._build_tree:
            self._build_tree[folder] = bool(folder) and (
                os.path.isfile(os.path.join(self.root, folder, "CMakeCache.txt"))
                or self.in_build_tree(folder))
        return self._build_tree[folder]

    def read(self, name, kind):
        """The project's targets among a target's link or usage entries, with whether link only."""
        found, elsewhere = [], False
        for entry in rejoined(self.raw[kind, name]):
            if entry.startswith(ELSEWHERE_OPEN) or entry == ELSEWHERE_CLOSE:
                elsewhere = entry != ELSEWHERE_CLOSE
                continue
            try:
                libraries = [(self.alias.get(library, library), only) for library, only in read_link(entry)
                             if self.alias.get(library, library) in self.kind]
                found += libraries
                self.link_origins += [(name, library, not elsewhere) for library, _ in libraries]
            except Unreadable as reason:
                self.link_faults.append(f"{self.folder[name] or '.'}/CMakeLists.txt: {name} links "
                                        f"{entry}, which names its library in a way this check cannot "
                                        f"read ({reason}); name the library, under a condition if need be")
        return found

    def read_folders(self, name, kind):
        """The folders of the tree among a target's include folders, from the root, in order."""
        found = []
        for entry in rejoined(self.raw[kind, name]):
            try:
                folders = [folder for folder, _ in read_link(entry)]
            except Unreadable as reason:
                self.link_faults.append(f"{self.folder[name] or '.'}/CMakeLists.txt: {name} adds the include "
                                        f"folder {entry}, which this check cannot read ({reason}); write the "
                                        f"folder out, under a condition if need be")
                continue
            found += self.tree_folders(folders)
        return list(dict.fromkeys(found))

    def tree_folders(self, folders):
        """The folders of the tree among absolute folders, from the root, and those of the build
        folder outside the tree, in full; the others are where headers from outside the tree are
        found."""
        found = []
        for folder in folders:
            relative = "" if os.path.realpath(folder) == self.root else self.relative(folder)
            if relative is not None:
                found.append(relative)
            elif os.path.isabs(folder) and self.in_build_folder(folder):
                found.append(os.path.realpath(folder))
            elif os.path.isabs(folder):
                self.system_folders.append(folder)
        return found

    def site(self, name):
        return f"{self.folder[name] or '.'}/CMakeLists.txt"

    def names_outside(self, name):
        return self.alias.get(name, name) not in self.kind

    def read_sources(self, name):
        """The files of the tree a target lists, generator expressions read for every file they
        may give."""
        for kind in ("source", "precompiled"):
            for entry in rejoined(self.raw[kind, name]):
                files = [entry]
                if "$<" in entry:
                    try:
                        files = [os.path.join(self.root, self.folder[name], value) for value, _ in read_link(entry)]
                    except Unreadable as reason:
                        self.link_faults.append(f"{self.site(name)}: {name} compiles {entry}, which this check "
                                                f"cannot read ({reason}); name the files, under a condition "
                                                f"if need be")
                        continue
                for path in files:
                    relative = self.relative(path)
                    if relative is None and os.path.isabs(path) and self.in_build_folder(path):
                        relative = os.path.realpath(path)
                    if relative is not None and self.generated(relative):
                        if kind == "source":
                            self.generated_sources[relative].add(name)
                    elif relative is not None:
                        self.listed[relative].add(name)
                        if kind == "precompiled":
                            self.precompiled.add(relative)
                            self.precompiling.add(name)

    def read_option_folders(self, name, kind):
        """The folders of the tree that a target's compile options add to its include folders.
        An option that forces a file in, or that this check cannot read, is refused."""
        try:
            folders, refused = read_options(read_option_words(self.raw[kind, name], self.names_outside))
        except Unreadable as reason:
            self.link_faults.append(f"{self.site(name)}: {name} has compile options this check cannot read "
                                    f"({reason}); write them out, under a condition if need be")
            return []
        for option in refused:
            self.link_faults.append(f"{self.site(name)}: {name} compiles with {option}, which brings files in "
                                    f"past the includes this check reads; include the file where it is used")
        relative = [folder for folder in folders if not os.path.isabs(folder)]
        for folder in relative:
            self.link_faults.append(f"{self.site(name)}: {name} adds the include folder {folder} in its compile "
                                    f"options, relative to a folder of the build; give the folder in full")
        return self.tree_folders([folder for folder in folders if os.path.isabs(folder)])

    def read_source_settings(self):
        """Include folders set on one source file are refused: a header the file includes would
        be found there though its own target does not look there."""
        for kind, name, path, value in self.source_settings:
            relative = self.relative(path) or path
            if kind == "source_include":
                self.link_faults.append(f"{self.site(name)}: {name} sets the include folder {value} on {relative} "
                                        f"alone, which this check does not follow; give the folder to the target")
                continue
            try:
                folders, refused = read_options(read_option_words([value], self.names_outside))
            except Unreadable:
                folders, refused = [], [value]
            for option in refused + [f"the include folder {folder}" for folder in folders]:
                self.link_faults.append(f"{self.site(name)}: {name} sets {option} on {relative} alone, which this "
                                        f"check does not follow; give it to the target, or include the file")

    def read_compile_commands(self, path):
        """The folders outside the tree where the build's commands look for headers: those of the
        packages, which the map cannot name for targets only their own folder sees."""
        try:
            with open(path, encoding="utf-8") as commands:
                entries = json.load(commands)
        except (OSError, ValueError):
            return
        for command in {entry.get("command", "") for entry in entries}:
            try:
                folders, _ = read_options(shlex.split(command))
            except ValueError:
                continue
            self.system_folders += [folder for folder in folders if os.path.isabs(folder)
                                    and self.relative(folder) is None and os.path.realpath(folder) != self.root]

    def read_flags(self):
        """The compile flags of every target: an include folder of the tree, or a forced file,
        given there is refused."""
        for flags in self.flags:
            try:
                folders, refused = read_options(shlex.split(flags))
            except ValueError:
                folders, refused = [], [flags]
            inside = [folder for folder in folders if not os.path.isabs(folder) or self.relative(folder) is not None
                      or os.path.realpath(folder) == self.root]
            self.system_folders += [folder for folder in folders if folder not in inside]
            for option in refused + [f"the include folder {folder}" for folder in inside]:
                self.link_faults.append(f"CMakeLists.txt: the compile flags of every target give {option}; give it "
                                        f"to the targets that use it")

    def search_folders(self, name):
        """Where the compiler looks for a file of the target: its own include folders, then those
        its links export to it."""
        if name not in self._search:
            found = self.include_folders[name] + self.usage_folders[name]
            for linked in self.links[name]:
                for used in sorted(self.exported(linked)):
                    found += self.usage_folders[used]
            self._search[name] = list(dict.fromkeys(found))
        return self._search[name]

    def link_site(self, name, linked):
        """The listfile, with its line when found, where the target's link to `linked` is written."""
        own = f"{self.folder[name] or '.'}/CMakeLists.txt"
        if (name, linked) not in self.written_elsewhere:
            return own
        sites = [site for site, target, named in self.link_calls()
                 if target == name and linked in {self.alias.get(each, each) for each in named}]
        return " and ".join(sites) if sites else f"a listfile outside {self.folder[name] or '.'}/"

    def link_calls(self):
        """(file:line, target, names given) of every target_link_libraries written in the tree."""
        if self._link_calls is None:
            self._link_calls = []
            for relative in tree_files(self.root, lambda name: name == "CMakeLists.txt" or name.endswith(".cmake")):
                with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as listfile:
                    text = re.sub(r"#[^\n]*", "", listfile.read())
                for call in LINK_CALL.finditer(text):
                    target, *named = re.findall(r"[^\s$<>:,;\"]+(?:::[^\s$<>:,;\"]+)*", call.group(1)) or [""]
                    line = text.count("\n", 0, call.start()) + 1
                    self._link_calls.append((f"{relative}:{line}", target, set(named)))
        return self._link_calls

    def claims(self):
        """Folder -> its libraries, and folder -> its programs."""
        files_of = defaultdict(list)
        for relative, names in self.listed.items():
            for name in names:
                files_of[name].append(relative)
        libraries, programs = defaultdict(list), defaultdict(list)
        for name in sorted(self.kind):
            folder = self.folder[name]
            inside = [f for f in files_of[name] if f.startswith(folder + "/")]
            if not folder or (files_of[name] and not inside):
                continue
            (programs if self.kind[name] == "EXECUTABLE" else libraries)[folder].append(name)
        return libraries, programs

    def owner_folder(self, relative):
        """The nearest folder at or above the file's own that holds a target, if any."""
        folder = os.path.dirname(relative)
        while folder:
            if folder in self.libraries or folder in self.programs:
                return folder
            folder = os.path.dirname(folder)
        return None

    def owners(self, relative):
        """The targets a file belongs to, and whether it belongs to every one (not just any)."""
        if relative in self.listed:
            return sorted(self.listed[relative]), True
        folder = self.owner_folder(relative)
        if folder is None:
            return [], True
        if folder in self.libraries:
            return self.libraries[folder], True
        return self.programs[folder], False

    def is_library(self, name):
        return self.kind[name] in LIBRARY_KINDS

    def exported(self, name):
        """The targets whose headers a user of `name` may include: itself and its public links."""
        if name not in self._exported:
            self._exported[name] = {name}
            found = {name}
            for used in self.public[name]:
                found |= self.exported(used)
            self._exported[name] = found
        return self._exported[name]

    def allowed(self, name, public_header):
        """What a file of the target may include. A header only what the target exports, and
        not what the target says it links privately though a public link exports it too."""
        if public_header:
            return self.exported(name) - self.private[name]
        if name not in self._linked:
            self._linked[name] = {name}.union(*(self.exported(linked) for linked in self.links[name]))
        return self._linked[name]

    def at_top(self, name):
        """Declared at the top of the tree or in cmake/, outside every layer's folder."""
        folder = self.folder[name]
        return not folder or folder == "cmake" or folder.startswith("cmake/")

    def layer(self, name):
        """The index of the library's place in the order; None for a program of the top folder, or
        a library there other than a precompiled header's (refused)."""
        folder = self.folder[name]
        if self.at_top(name):
            # The precompiled header's library sits below every layer: it may link none of them.
            return 0 if self.is_library(name) and name in self.precompiling else None
        if folder.split("/")[0] in UNLAYERED:
            return len(self.layers)
        places = [(len(entry), index) for index, entry in enumerate(self.layers)
                  if folder == entry or folder.startswith(entry + "/")]
        return max(places)[1] if places else -1


def include_directives(text):
    """(line number, bracket or None, name as written) of each directive that brings a file in, on
    the lines as the compiler reads them: a line a backslash ends goes on in the next, and comments
    within a line are spaces. The bracket is None for an include whose file a macro names (a
    computed include), which comes with the rest of its line."""
    found = []
    lines = text.split("\n")
    number = 0
    while number < len(lines):
        first = number
        logical = ""
        while True:
            continued = CONTINUED.search(lines[number])
            if not continued or number + 1 == len(lines):
                logical += lines[number]
                break
            logical += lines[number][:continued.start()]
            number += 1
        number += 1
        if "#" not in logical and "%:" not in logical:
            continue
        directive = DIRECTIVE.match(BLOCK_COMMENT.sub(" ", logical))
        if not directive:
            continue
        rest = directive.group(1)
        named = NAMED.match(rest)
        if named:
            found.append((first + 1, named.group(1), named.group(2)))
        else:
            found.append((first + 1, None, rest.split("//")[0].strip()))
    return found


def included_files(path, root, search_paths, outside=(), build=None):
    """(line number, text as written, path relative to root) of each include found in the tree,
    once for each file it is found as by one of the search paths (include folders from the root,
    in order; the file's own folder comes first for an include in quotes, the root last). A file
    found in the build folder outside the tree comes with its full path. An include in quotes
    found there nowhere, nor in the folders outside the tree, comes with None; a computed include
    comes with False."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    for line, bracket, written in include_directives(text):
        if bracket is None:
            yield line, written, False
            continue
        found = []
        for folders in search_paths:
            candidates = [os.path.join(root, folder, written) for folder in folders + [""]]
            if bracket == '"':
                candidates.insert(0, os.path.join(os.path.dirname(path), written))
            for candidate in candidates:
                candidate = os.path.realpath(candidate)
                if (candidate.startswith(root + os.sep) or build and candidate.startswith(build + os.sep)) \
                        and os.path.isfile(candidate):
                    if candidate not in found:
                        found.append(candidate)
                    break
        for candidate in found:
            yield line, written, os.path.relpath(candidate, root) if candidate.startswith(root + os.sep) else candidate
        if not found and bracket == '"' and not any(
                os.path.isfile(os.path.join(folder, written)) for folder in outside) and not (
                os.path.isabs(written) and os.path.isfile(written)):
            yield line, written, None


def is_cpp_file(name):
    return name.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS)


def tree_files(root, wanted=is_cpp_file):
    """Every file of the tree with a wanted name (C++ files), outside build trees and hidden folders."""
    for directory, children, files in os.walk(root):
        children[:] = sorted(child for child in children if not child.startswith(".")
                             and not os.path.isfile(os.path.join(directory, child, "CMakeCache.txt")))
        relative = os.path.relpath(directory, root)
        for name in sorted(files):
            if wanted(name):
                yield os.path.normpath(os.path.join(relative, name))


def include_fault(project, users, every, public, owners):
    """Why the file's targets may not include a file of `owners`; None when they may."""
    libraries = [owner for owner in owners if project.is_library(owner)]
    if not libraries:
        # A program's own files; test programs' shared fixtures are let through by the caller.
        return None if any(user in owners for user in users) else "which only those programs may include"

    def fits(user, only_public):
        allowed = project.allowed(user, only_public and project.is_library(user))
        return all(owner in allowed for owner in libraries)

    fit = [fits(user, public) for user in users]
    if all(fit) if every else any(fit):
        return None
    refused = [user for user, ok in zip(users, fit) if not ok]
    if public and all(project.is_library(user) and fits(user, False) for user in refused):
        return (f"which {', '.join(refused)} links only privately; a library's headers may include "
                f"only what it links publicly (DEPENDS)")
    return f"which {', '.join(refused)} does not link"


def include_faults(project, crossings):
    """Faults of each file and its includes; fills crossings with the includes between libraries.
    Every C++ file is read, and so is any other file an include reaches, whatever its name: it is
    part of what includes it. Such a file is held to the rules of a header when a header includes
    it, else to those of a source."""
    faults = []
    done = {}
    # (file, held to the rules of a header, (targets, whether every one) it is part of or None for its own)
    waiting = [(relative, relative.endswith(HEADER_EXTENSIONS) and relative not in project.precompiled, None)
               for relative in tree_files(project.root)]
    waiting += [(path, False, (tuple(sorted(names)), True))
                for path, names in sorted(project.generated_sources.items())]
    while waiting:
        relative, public, part_of = waiting.pop()
        if done.get((relative, part_of)) in (public, True):
            continue
        done[relative, part_of] = public
        faults += file_faults(project, relative, public, crossings, waiting, part_of)
    return list(dict.fromkeys(faults))


def file_faults(project, relative, public, crossings, waiting, part_of=None):
    """Faults of one file's includes; queues the files it reaches that are not C++ files, and those
    the build wrote, as part of this file's targets."""
    faults = []
    users, every = part_of or project.owners(relative)
    if not users:
        return [f"{relative}: belongs to no target; move it into the folder of the library "
                f"or program that uses it"]
    if part_of and not os.path.isfile(os.path.join(project.root, relative)):
        return [f"{relative}: {', '.join(users)} compiles it, but the build has not written it yet; "
                f"build before the check"]
    in_tests = all(project.folder[user].split("/")[0] in UNLAYERED for user in users) if part_of \
        else relative.split("/")[0] in UNLAYERED
    search_paths = [project.search_folders(user) for user in users]
    for line, written, target_file in included_files(os.path.join(project.root, relative), project.root,
                                                     search_paths, project.system_folders, project.binary):
        if target_file is False:
            faults.append(f"{relative}:{line}: includes {written or 'nothing named'}, a file named by a macro, which "
                          f"this check cannot follow; name the file in quotes or angle brackets")
            continue
        if target_file is None:
            faults.append(f"{relative}:{line}: includes \"{written}\", which is found nowhere the compiler "
                          f"looks (beside it, in its target's include folders, at the root of the tree, among "
                          f"the packages' folders)")
            continue
        if project.generated(target_file):
            waiting.append((target_file, public, (tuple(users), every)))
            continue
        if not is_cpp_file(target_file):
            waiting.append((target_file, public, None))
        owners, _ = project.owners(target_file)
        if not owners:
            faults.append(f"{relative}:{line}: includes \"{written}\", which belongs to no target")
            continue
        # A file two targets list is held to the links of each, not passed by either one.
        if all(user in owners for user in users):
            continue
        for user in users:
            if project.is_library(user) and user not in owners:
                for owner in owners:
                    if project.is_library(owner):
                        crossings[user, owner].append(f"{relative}:{line} includes \"{written}\"")
        if in_tests and not any(project.is_library(owner) for owner in owners):
            continue
        why = include_fault(project, users, every, public, owners)
        if why:
            folder = project.folder[owners[0]] or os.path.dirname(target_file)
            faults.append(f"{relative}:{line}: includes \"{written}\" from {folder}/ "
                          f"({', '.join(owners)}), {why}")
    return faults


def rings(edges):
    """For each set of nodes whose edges go round, the shortest way round from its first node."""
    # Tarjan's strongly connected components.
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def connect(name):
        index[name] = low[name] = len(index)
        stack.append(name)
        on_stack.add(name)
        for linked in edges.get(name, ()):
            if linked not in index:
                connect(linked)
                low[name] = min(low[name], low[linked])
            elif linked in on_stack:
                low[name] = min(low[name], index[linked])
        if low[name] == index[name]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == name:
                    break
            groups.append(group)

    for name in sorted(edges):
        if name not in index:
            connect(name)
    found = []
    for group in groups:
        first = min(group)
        if len(group) == 1 and first not in edges.get(first, ()):
            continue
        # The shortest way from the first node back to itself, within the group.
        came_from, frontier = {}, [first]
        while first not in came_from:
            following = []
            for name in frontier:
                for linked in edges.get(name, ()):
                    if linked in group and linked not in came_from:
                        came_from[linked] = name
                        following.append(linked)
            frontier = following
        ring = [first]
        while len(ring) == 1 or ring[-1] != first:
            ring.append(came_from[ring[-1]])
        ring.reverse()
        found.append(ring)
    return found


def include_cycle_faults(project, crossings):
    """One fault per set of libraries whose files include each other round a cycle."""
    edges = defaultdict(list)
    for user, owner in sorted(crossings):
        edges[user].append(owner)
    faults = []
    for ring in rings(edges):
        steps = "; ".join(crossings[ring[at], ring[at + 1]][0] for at in range(len(ring) - 1))
        faults.append(f"{project.folder[ring[0]] or '.'}/: includes go round in a cycle: "
                      f"{' -> '.join(ring)} ({steps})")
    return sorted(faults)


def folder_faults(project):
    faults = [f"{folder}/CMakeLists.txt: {' and '.join(names)} share {folder}/; give each library "
              f"a folder of its own, so that each header has one library"
              for folder, names in sorted(project.libraries.items()) if len(names) > 1]
    for relative, names in sorted(project.listed.items()):
        if relative in project.precompiled:
            continue
        for name in sorted(names):
            folder = project.folder[name]
            if project.is_library(name) and folder and not relative.startswith(folder + "/"):
                faults.append(f"{folder}/CMakeLists.txt: {name} compiles {relative}, which lies outside "
                              f"{folder}/; a library compiles only its own folder's files, so that each "
                              f"file is held to its own library's links")
    return faults


def link_faults(project):
    faults = list(project.link_faults)
    for name in sorted(project.kind):
        if project.at_top(name) and project.is_library(name) and name not in project.precompiling:
            where = "in cmake/" if project.folder[name] else "at the top of the tree (or in a file of cmake/)"
            faults.append(f"{project.site(name)}: {name} is a library declared {where}, where no layer holds "
                          f"it, so its links go unchecked; give it a folder of its own among the layers")
            continue
        own = project.layer(name)
        if own is None:
            continue
        if own < 0:
            faults.append(f"{project.folder[name]}/CMakeLists.txt: {name} has no place in the "
                          f"layers; list {project.folder[name]} among them")
            continue
        for linked in project.links[name]:
            theirs = project.layer(linked)
            if theirs is not None and theirs > own:
                faults.append(f"{project.link_site(name, linked)}: {name} links {linked} "
                              f"from {project.folder[linked]}/, a higher layer")
    return sorted(set(faults))


def cycle_faults(project):
    """One fault per set of targets whose links go round, showing the shortest way round."""
    edges = {name: sorted(set(project.links[name])) for name in project.kind}
    return sorted(f"{project.link_site(ring[0], ring[1])}: links go round in a cycle: "
                  f"{' -> '.join(ring)}" for ring in rings(edges))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    project = Project(sys.argv[1], sys.argv[2])
    crossings = defaultdict(list)
    includes = include_faults(project, crossings)
    faults = (folder_faults(project) + link_faults(project) + cycle_faults(project) + includes
              + include_cycle_faults(project, crossings))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} layering faults; layers, lowest first: {' '.join(project.layers)}",
              file=sys.stderr)
        return 1
    folders = set(project.libraries) | set(project.programs)
    print(f"Layering holds for {len(project.kind)} targets in {len(folders)} folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
