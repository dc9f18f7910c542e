#!/usr/bin/python3
"""Fails on any file the compiler reads for a target from a library the target does not link, on
any file that belongs to no target, on a library that compiles a file outside its folder, and on
any link up the layers or round a cycle.

Usage: check_layering.py <source root> <build folder> [<cmake>]

It judges the build CMake generated in the build folder, configured but not built:
- What each target compiles reads: every command of compile_commands.json (unity sources and
  precompiled headers as CMake writes them, forced includes and all) is run as the preprocessor
  only, which lists the files it reads and which file read each (-M -MG -H), in parallel on the
  cores this process may use. What the compiler does not read (a comment, a string, a branch not
  taken) counts for nothing. A file of the tree that no command reads is read the same way, with
  a command of its target.
- What each target links: CMake's file API (.cmake/api/v1, the codemodel), which resolves each
  link however it is written (an alias, an imported target, a property, a generator
  expression) and says where it was written, and each program's link line there, which also
  shows what the file API leaves out (the links inside a cycle, an archive linked by its path)
  and where each was written: the target whose link that is, or failing that the library of the
  listfile's folder, links it. layering/targets.txt (cmake/Layering.cmake) names the header-only
  libraries the file API leaves out and which links each library exports ($<LINK_ONLY:...>
  marks those it does not); a link it does not name is taken as private. When the file API has
  not answered yet (a tree's first configure asks it), the tree is configured once more with
  <cmake>.

Every C++ file of the tree belongs to a target: the targets that compile it, or the library of
its folder (or of the nearest folder above with one); in a folder of programs only (tests,
benchmarks, fuzz targets), to those programs. A folder holds one library at most, and a library
compiles only files of its own folder and the folders below it. A precompiled header, and what
the build writes in its folder, is part of what reads it.

A file a target's command reads is held to that target's links: it may belong to the target
itself, to what the target links, or to what those export (their public links, transitively).
What a library's header includes is held to the library's exports; what a source includes, to
all the library links. A file is read once in a command (include guards): it is held to the
file that first includes it. A file two targets compile is held to both. Test programs may share
each other's header-only fixtures. Files of two libraries may not include each other round a
cycle.

Links go down the layers: a library takes the place of the longest entry of the map's order that
is its folder or a folder above it, and may link only libraries of that place or below. A
library placed nowhere is refused, and so is any cycle of links. A library declared at the top
of the tree or in cmake/ has no place and is refused, but for a precompiled header's, which sits
below every layer. A library linked by the path of its archive is refused too: CMake does not
know it as that library, so it does not build it first.
"""

import concurrent.futures
import glob
import json
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict

SOURCE_EXTENSIONS = (".cpp", ".cc", ".cxx", ".c++", ".c")
HEADER_EXTENSIONS = (".h", ".hpp", ".hh", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tcc", ".tpp")
# Above every layer: test programs, benchmarks and fuzz targets may link anything.
UNLAYERED = ("tests", "bench", "fuzz")
LIBRARY_KINDS = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
# Options of a compile command that write its output, and how many words follow each.
OUTPUT_OPTIONS = {"-o": 1, "-c": 0, "-MD": 0, "-MMD": 0, "-MF": 1, "-MT": 1, "-MQ": 1}
# What -H prints for each file the preprocessor opens: its depth in dots, then its path.
OPENED = re.compile(r"^(\.+) (.+)$", re.M)


def rejoined(entries):
    """The entries of a list property, with generator expressions cut at their ';' made whole."""
    whole, pending = [], None
    for entry in entries:
        pending = entry if pending is None else pending + ";" + entry
        if pending.count("$<") <= pending.count(">"):
            whole.append(pending)
            pending = None
    return whole + ([pending] if pending is not None else [])


def is_cpp_file(name):
    return name.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS)


def tree_files(root):
    """Every C++ file of the tree, outside build trees and hidden folders."""
    for directory, children, files in os.walk(root):
        children[:] = sorted(child for child in children if not child.startswith(".")
                             and not os.path.isfile(os.path.join(directory, child, "CMakeCache.txt")))
        for name in sorted(files):
            if is_cpp_file(name):
                yield os.path.normpath(os.path.relpath(os.path.join(directory, name), root))


def preprocessor_command(words):
    """The compile command, writing nothing but the list of files it reads."""
    kept, at = [], 0
    while at < len(words):
        if words[at] in OUTPUT_OPTIONS:
            at += 1 + OUTPUT_OPTIONS[words[at]]
        else:
            kept.append(words[at])
            at += 1
    return kept + ["-M", "-MG", "-H"]


def site_of(graph, index):
    """Where a backtrace was written: its innermost listfile line outside cmake/."""
    frames = []
    while index is not None:
        node = graph["nodes"][index]
        if "line" in node:
            frames.append(f"{graph['files'][node['file']]}:{node['line']}")
        index = node.get("parent")
    return next((frame for frame in frames if not frame.startswith("cmake/")), frames[0] if frames else None)


class Build:
    def __init__(self, root, build, cmake=None):
        self.root, self.build = os.path.realpath(root), os.path.realpath(build)
        self.layers, self.kind, self.folder = [], {}, {}
        self.links = defaultdict(dict)      # target -> {library it links: whether it exports it}
        self.listed = defaultdict(set)      # file of the tree -> targets that compile it
        self.files_of = defaultdict(list)   # target -> the files it compiles, of the tree or the build
        self.precompiled, self.precompiling = set(), set()
        self.linked = {}                    # target -> {library CMake links it with: where that is written}
        self.written = {}                   # (target, library) -> where a link line says the link is written
        self.artifacts = {}                 # a library's archive -> the library
        self.faults = {}
        self._paths, self._exported, self._allowed = {}, {}, {}
        self.read_map(os.path.join(self.build, "layering", "targets.txt"))
        self.read_file_api(cmake)
        self.libraries, self.programs = self.claims()

    def fault(self, text):
        self.faults.setdefault(text)

    def read_map(self, path):
        raw, alias = defaultdict(list), {}
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                kind, *fields = line.rstrip("\n").split("\t")
                if kind == "layers":
                    self.layers = fields
                elif kind == "target" and fields[1] in LIBRARY_KINDS + ("EXECUTABLE",):
                    self.kind[fields[0]] = fields[1]
                    self.folder[fields[0]] = "" if fields[2] == "." else fields[2]
                elif kind == "alias":
                    alias[fields[0]] = fields[1]
                elif kind in ("link", "usage"):
                    raw[kind, fields[0]].append(fields[1])
        for (kind, name), entries in sorted(raw.items()):
            for entry in rejoined(entries):
                private = entry.startswith("$<LINK_ONLY:") and entry.endswith(">")
                written = entry[12:-1] if private else entry
                linked = alias.get(written, written)
                if linked in self.kind and name in self.kind:
                    self.links[name][linked] = self.links[name].get(linked, False) or (kind == "usage" and not private)

    def read_file_api(self, cmake):
        reply = os.path.join(self.build, ".cmake", "api", "v1", "reply")
        if not glob.glob(os.path.join(reply, "index-*.json")) and cmake:
            subprocess.run([cmake, self.build], stdout=subprocess.DEVNULL, check=True)
        indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
        if not indexes:
            sys.exit(f"{self.build}: CMake's file API has not answered; configure the tree with CMake")

        def load(name):
            with open(os.path.join(reply, name), encoding="utf-8") as text:
                return json.load(text)
        codemodel = load(load(os.path.basename(indexes[-1]))["reply"]["codemodel-v2"]["jsonFile"])
        link_lines = {}
        for entry in codemodel["configurations"][0]["targets"]:
            target = load(entry["jsonFile"])
            name, graph = target["name"], target.get("backtraceGraph")
            if name not in self.kind and target["type"] in LIBRARY_KINDS + ("EXECUTABLE",):
                # Declared after the map was written.
                self.kind[name], self.folder[name] = target["type"], target["paths"]["source"].strip(".")
            if name not in self.kind:
                continue
            for source in target.get("sources", []):
                path = self.locate(source["path"], self.root)
                self.files_of[name].append(path)
                if path[0] == "tree":
                    self.listed[path[1]].add(name)
            for group in target.get("compileGroups", []):
                for header in group.get("precompileHeaders", []):
                    self.precompiled.add(self.locate(header["header"], self.root)[1])
                    self.precompiling.add(name)
            for artifact in target.get("artifacts", []):
                self.artifacts[self.locate(artifact["path"], self.build)] = name
            self.linked[name] = {dependency["id"].rsplit("::@", 1)[0]: site_of(graph, dependency.get("backtrace"))
                                 for dependency in target.get("dependencies", [])}
            link_lines[name] = [(fragment["fragment"], site_of(graph, fragment.get("backtrace")))
                                for fragment in target.get("link", {}).get("commandFragments", [])
                                if fragment["role"] == "libraries"]
        # What CMake links that the map does not name is linked privately. A program's link line
        # says where each library in it was written (and gives what the file API leaves out: the
        # links inside a cycle, and an archive linked by its path); the file API, what the target
        # that wrote it is.
        for name, fragments in sorted(link_lines.items()):
            for fragment, site in fragments:
                library = self.artifacts.get(self.locate(fragment, self.build))
                if library is None or library in self.reach(name):
                    continue
                users = [name] + sorted(self.reach(name))
                writer = next((user for user in users if self.linked.get(user, {}).get(library) == site), None)
                folder = os.path.dirname(site.split(":")[0]) if site else None
                writer = writer or next((user for user in users if self.folder[user] == folder), name)
                self.links[writer][library] = False
                self.written[writer, library] = site
                if library not in self.linked[name]:
                    self.fault(f"{site}: links {self.locate(fragment, self.build)[1]}, the archive of {library}, by "
                               f"its path (into {name}); CMake does not know it as {library}, so it does not build "
                               f"{library} first: link {library} by name")
        for name in sorted(self.kind, key=lambda name: len(self.linked.get(name, ()))):
            reached = self.reach(name)
            for linked in self.linked.get(name, ()):
                if linked in self.kind and linked not in reached and linked != name:
                    self.links[name][linked] = False

    def locate(self, path, directory):
        """("build", full path) for a file of the build folder, ("tree", path from the root) for
        one of the tree, ("outside", full path) for others."""
        path = os.path.normpath(os.path.join(directory, path))
        if path not in self._paths:
            real = os.path.realpath(path)
            if real.startswith(self.build + os.sep):
                self._paths[path] = ("build", real)
            elif real.startswith(self.root + os.sep):
                self._paths[path] = ("tree", os.path.relpath(real, self.root))
            else:
                self._paths[path] = ("outside", real)
        return self._paths[path]

    def reach(self, name):
        """Every library the target links, directly or through others."""
        found, waiting = set(), list(self.links[name])
        while waiting:
            linked = waiting.pop()
            if linked not in found:
                found.add(linked)
                waiting += self.links[linked]
        return found

    def claims(self):
        """Folder -> its libraries, and folder -> its programs. A target that compiles files, none
        of them in its folder, claims no folder."""
        libraries, programs = defaultdict(list), defaultdict(list)
        for name in sorted(self.kind):
            folder = self.folder[name]
            inside = [path for kind, path in self.files_of[name] if kind == "tree" and path.startswith(folder + "/")]
            if self.at_top(name) or (self.files_of[name] and not inside):
                continue
            (programs if self.kind[name] == "EXECUTABLE" else libraries)[folder].append(name)
        return libraries, programs

    def owners(self, relative):
        """The targets a file belongs to, and whether it belongs to every one (not just any)."""
        if relative in self.listed:
            return sorted(self.listed[relative]), True
        folder = os.path.dirname(relative)
        while folder:
            if folder in self.libraries:
                return self.libraries[folder], True
            if folder in self.programs:
                return self.programs[folder], False
            folder = os.path.dirname(folder)
        return [], True

    def is_library(self, name):
        return self.kind[name] in LIBRARY_KINDS

    def exported(self, name):
        """The targets whose files a user of `name` may include: itself and its public links."""
        if name not in self._exported:
            self._exported[name] = {name}
            found = {name}
            for linked, public in self.links[name].items():
                if public:
                    found |= self.exported(linked)
            self._exported[name] = found
        return self._exported[name]

    def allowed(self, name, header):
        """What a file of the target may include: a header only what the target exports."""
        if header:
            return self.exported(name)
        if name not in self._allowed:
            self._allowed[name] = {name}.union(*(self.exported(linked) for linked in self.links[name]))
        return self._allowed[name]

    def at_top(self, name):
        """Declared at the top of the tree or in cmake/, outside every layer's folder."""
        folder = self.folder[name]
        return not folder or folder == "cmake" or folder.startswith("cmake/")

    def site(self, name, linked=None):
        """The listfile that declares the target, or where the link to `linked` is written."""
        return (self.written.get((name, linked)) or self.linked.get(name, {}).get(linked)
                or f"{self.folder[name] or '.'}/CMakeLists.txt")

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


class Reading:
    """What the compiler reads for each target, held to the target's links."""

    def __init__(self, build):
        self.build = build
        self.crossings = defaultdict(list)   # (library, library it includes) -> the includes
        self.read = set()                    # the files of the tree some command reads

    def commands(self):
        """(target, command words, folder, main file) of each compile command."""
        with open(os.path.join(self.build.build, "compile_commands.json"), encoding="utf-8") as text:
            entries = json.load(text)
        for entry in entries:
            words = entry.get("arguments") or shlex.split(entry["command"])
            output = words[words.index("-o") + 1] if "-o" in words else ""
            target = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
            if target and target.group(1) in self.build.kind:
                yield target.group(1), words, entry["directory"], entry["file"]

    def run(self):
        units = list(self.commands())
        with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
            self.judge_all(pool, [(name, words, folder, main, ((name,), False))
                                  for name, words, folder, main in units])
            # A file no command reads (a header nothing includes yet) is read with a command of its target.
            commands = {name: (words, folder) for name, words, folder, main in units
                        if "-x" not in words and "-c" in words}
            unread = []
            for relative in tree_files(self.build.root):
                owners, _ = self.build.owners(relative)
                owner = next((owner for owner in owners if owner in commands), None)
                if relative not in self.read and owner and relative not in self.build.precompiled:
                    words, folder = commands[owner]
                    main = os.path.join(self.build.root, relative)
                    at = words.index("-c") + 1
                    held = tuple(owner for owner in owners if self.build.is_library(owner)) or (owner,)
                    unread.append((owner, words[:at] + ["-x", "c++", main] + words[at + 1:], folder, main,
                                   (held, relative.endswith(HEADER_EXTENSIONS))))
            self.judge_all(pool, unread, standalone=True)

    def judge_all(self, pool, units, standalone=False):
        def preprocess(unit):
            name, words, folder, main, _ = unit
            if not os.path.exists(main):
                return None
            return subprocess.run(preprocessor_command(words), cwd=folder, capture_output=True, text=True)
        for unit, result in zip(units, pool.map(preprocess, units)):
            self.judge(unit, result, standalone)

    def judge(self, unit, result, standalone):
        name, words, folder, main, held = unit
        build = self.build
        located = build.locate(main, folder)
        if result is None:
            return build.fault(f"{build.site(name)}: {name} compiles {located[1]}, which the build has not "
                               f"written yet; build before the check")
        if result.returncode:
            return build.fault(f"{located[1]}: the preprocessor fails on it for {name}:\n{result.stderr.strip()}")
        main_held = held if standalone else self.enter(f"{build.site(name)}: {name} compiles {{}}", held, located)
        stack, opened = [(located, main_held)], {located}
        for dots, path in OPENED.findall(result.stderr):
            del stack[len(dots):]
            parent, parent_held = stack[-1]
            file = build.locate(path, folder)
            opened.add(file)
            stack.append((file, self.enter(f"{parent[1]}: includes {{}}", parent_held, file)))
        for path in result.stdout.replace("\\\n", " ").split(":", 1)[-1].split():
            file = build.locate(path, folder)
            if not os.path.exists(os.path.join(build.root, file[1])):
                build.fault(f"{located[1]}: {name} includes {path}, which is found nowhere the compiler looks; "
                            f"if the build writes it, build before the check")
            elif file not in opened:
                # Forced in by the command (-include, a precompiled header), with what it includes in turn.
                self.enter(f"{build.site(name)}: {name}'s compile command forces in {{}}", held, file)

    def enter(self, said, held, file):
        """Holds a file read as `said` to the targets `held` gives; returns what its own includes
        are held to."""
        targets, header = held
        kind, relative = file
        if kind != "tree" or relative in self.build.precompiled:
            return held
        self.read.add(relative)
        build = self.build
        owners, every = build.owners(relative)
        if not owners:
            build.fault(f"{said.format(relative)}, which belongs to no target")
            return held
        libraries = [owner for owner in owners if build.is_library(owner)]
        header = relative.endswith(HEADER_EXTENSIONS) or (header and not relative.endswith(SOURCE_EXTENSIONS))
        if not all(target in owners for target in targets):
            for target in targets:
                for library in libraries:
                    if build.is_library(target) and target != library:
                        self.crossings[target, library].append(said.format(relative).replace(": includes", " includes"))
            in_tests = all(build.folder[target].split("/")[0] in UNLAYERED for target in targets)
            why = None if in_tests and not libraries else self.refusal(targets, every, held[1], owners)
            if why:
                folder = build.folder[owners[0]] or os.path.dirname(relative)
                build.fault(f"{said.format(relative)} from {folder}/ ({', '.join(owners)}), {why}")
        # A file several targets compile is held to each in its own commands.
        return ((tuple(target for target in targets if target in owners) or tuple(owners)) if every else targets,
                header)

    def refusal(self, users, every, header, owners):
        """Why the targets may not read a file of `owners`; None when they may."""
        build = self.build
        libraries = [owner for owner in owners if build.is_library(owner)]
        if not libraries:
            # A program's own files; test programs' shared fixtures are let through by the caller.
            return None if any(user in owners for user in users) else "which only those programs may include"

        def fits(user, only_public):
            allowed = build.allowed(user, only_public and build.is_library(user))
            return all(owner in allowed for owner in libraries)

        fit = [fits(user, header) for user in users]
        if all(fit) if every else any(fit):
            return None
        refused = [user for user, ok in zip(users, fit) if not ok]
        if header and all(build.is_library(user) and fits(user, False) for user in refused):
            return (f"which {', '.join(refused)} links only privately; a library's headers may include "
                    f"only what it links publicly (DEPENDS)")
        return f"which {', '.join(refused)} does not link"


def rings(edges):
    """For each set of nodes whose edges go round, the shortest way round from its first node."""
    def reach(start):
        found, waiting = set(), list(edges.get(start, ()))
        while waiting:
            name = waiting.pop()
            if name not in found:
                found.add(name)
                waiting += edges.get(name, ())
        return found
    reached = {name: reach(name) for name in edges}
    found, done = [], set()
    for first in sorted(edges):
        if first in done or first not in reached[first]:
            continue
        group = {name for name in reached[first] if first in reached.get(name, ())}
        done |= group
        # The shortest way from the first node back to itself, within the group.
        came_from, frontier = {}, [first]
        while first not in came_from:
            following = []
            for name in frontier:
                for linked in sorted(edges.get(name, ())):
                    if linked in group and linked not in came_from:
                        came_from[linked] = name
                        following.append(linked)
            frontier = following
        ring = [first]
        while len(ring) == 1 or ring[-1] != first:
            ring.append(came_from[ring[-1]])
        found.append(ring[::-1])
    return found


def folder_faults(build):
    faults = [f"{folder}/CMakeLists.txt: {' and '.join(names)} share {folder}/; give each library "
              f"a folder of its own, so that each header has one library"
              for folder, names in sorted(build.libraries.items()) if len(names) > 1]
    for relative, names in sorted(build.listed.items()):
        for name in sorted(names):
            folder = build.folder[name]
            if build.is_library(name) and folder and not relative.startswith(folder + "/"):
                faults.append(f"{folder}/CMakeLists.txt: {name} compiles {relative}, which lies outside "
                              f"{folder}/; a library compiles only its own folder's files, so that each "
                              f"file is held to its own library's links")
    return faults


def link_faults(build):
    faults = []
    for name in sorted(build.kind):
        if build.at_top(name) and build.is_library(name) and name not in build.precompiling:
            where = "in cmake/" if build.folder[name] else "at the top of the tree (or in a file of cmake/)"
            faults.append(f"{build.site(name)}: {name} is a library declared {where}, where no layer holds "
                          f"it, so its links go unchecked; give it a folder of its own among the layers")
            continue
        own = build.layer(name)
        if own is not None and own < 0:
            faults.append(f"{build.folder[name]}/CMakeLists.txt: {name} has no place in the "
                          f"layers; list {build.folder[name]} among them")
            continue
        for linked in sorted(build.links[name]) if own is not None else ():
            theirs = build.layer(linked)
            if theirs is not None and theirs > own:
                faults.append(f"{build.site(name, linked)}: {name} links {linked} "
                              f"from {build.folder[linked]}/, a higher layer")
    found = rings({name: sorted(build.links[name]) for name in build.kind})
    faults += [f"{build.site(ring[0], ring[1])}: links go round in a cycle: {' -> '.join(ring)}" for ring in found]
    return faults


def include_cycle_faults(build, crossings):
    """One fault per set of libraries whose files include each other round a cycle."""
    edges = defaultdict(list)
    for user, owner in sorted(crossings):
        edges[user].append(owner)
    faults = []
    for ring in rings(edges):
        steps = "; ".join(crossings[ring[at], ring[at + 1]][0] for at in range(len(ring) - 1))
        faults.append(f"{build.folder[ring[0]] or '.'}/: includes go round in a cycle: "
                      f"{' -> '.join(ring)} ({steps})")
    return faults


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(*sys.argv[1:])
    for relative in tree_files(build.root):
        if not build.owners(relative)[0] and relative not in build.precompiled:
            build.fault(f"{relative}: belongs to no target; move it into the folder of the library "
                        f"or program that uses it")
    reading = Reading(build)
    reading.run()
    for fault in folder_faults(build) + link_faults(build) + include_cycle_faults(build, reading.crossings):
        build.fault(fault)
    for fault in build.faults:
        print(fault, file=sys.stderr)
    if build.faults:
        print(f"{len(build.faults)} layering faults; layers, lowest first: {' '.join(build.layers)}",
              file=sys.stderr)
        return 1
    folders = set(build.libraries) | set(build.programs)
    print(f"Layering holds for {len(build.kind)} targets in {len(folders)} folders, "
          f"{len(reading.read)} files read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
