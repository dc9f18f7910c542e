#!/usr/bin/python3
"""Fails on any file the compiler reads for a target from a library the target does not link, on
any file that belongs to no target, on a library that compiles a file outside its folder, and on
any link up the layers or round a cycle: the README says the rules, and what the check cannot see.

Usage: check_layering.py <source root> <build folder> [<cmake>]

It judges the build CMake generated, configured but not built: what each command of
compile_commands.json reads, as the preprocessor only, on a first file including its forced
includes and main file; what a file reads on its own where its include may have been passed over
(a file is opened once), where no command reads it, or as the template of a source not written
yet; and what each target links, from CMake's file API (.cmake/api/v1, asked by configuring
again with <cmake> if need be), the programs' link lines, and layering/targets.txt.
"""

import concurrent.futures
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from collections import defaultdict

C_LOCALE = dict(os.environ, LC_ALL="C")  # The compiler's messages, as the check reads them.
SOURCE_EXTENSIONS = (".cpp", ".cc", ".cxx", ".c++", ".c")
HEADER_EXTENSIONS = (".h", ".hpp", ".hh", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tcc", ".tpp")
# Above every layer: test programs, benchmarks and fuzz targets may link anything.
UNLAYERED = ("tests", "bench", "fuzz")
LIBRARY_KINDS = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
# Options left out of a compile command here (forced includes come from its first file), and the words after each.
LEFT_OUT = {"-o": 1, "-c": 1, "-MD": 0, "-MMD": 0, "-MP": 0, "-MF": 1, "-MT": 1, "-MQ": 1, "-x": 1, "-include": 1}
# What -H prints for each file the preprocessor opens: its depth in dots, then its path.
OPENED = re.compile(r"^(\.+) (.+)$", re.M)
# What -E -dI prints: the file of a line marker, or what an include line names.
DIRECTIVE = re.compile(r'^# \d+ "((?:[^"\\]|\\.)*)"|^#(?:include|include_next|import) ["<]([^">\n]*)[">]$', re.M)
# What an include line of a file's text names: a file, or a macro.
INCLUDE = re.compile(r'^[ \t]*#[ \t]*(?:include|include_next|import)[ \t]*(?:["<]([^">\n]*)[">]|(\w))', re.M)


def rejoined(entries):
    """The entries of a list property, with generator expressions cut at their ';' made whole."""
    whole, pending = [], None
    for entry in entries:
        pending = entry if pending is None else pending + ";" + entry
        if pending.count("$<") <= pending.count(">"):
            whole, pending = whole + [pending], None
    return whole + ([pending] if pending is not None else [])


def tree_files(root):
    """Every C++ file of the tree, outside build trees and hidden folders."""
    for directory, children, files in os.walk(root):
        children[:] = sorted(child for child in children if not child.startswith(".") and not all(
            os.path.exists(os.path.join(directory, child, made)) for made in ("CMakeCache.txt", "CMakeFiles")))
        yield from (os.path.normpath(os.path.relpath(os.path.join(directory, name), root)) for name in sorted(files)
                    if name.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS))


def preprocessor_command(words, folder, main, alone=False, gcc=True):
    """The compile command as the preprocessor only (listing what a compile reads, -M -MG, or each include line of
    a file read `alone`, -E -dI), and its first file: the forced includes (but `alone`) and the main file."""
    kept, first, at, language = [], [], 0, "c" if main.endswith(".c") else "c++"
    while at < len(words):
        word, value = words[at], words[at + 1] if at + 1 < len(words) else ""
        if word == "-x":
            language = value.replace("-header", "")
        elif word == "-include" and not alone:
            first.append(value)
        kept += [] if word in LEFT_OUT else [word]
        at += 1 + LEFT_OUT.get(word, 0)
    # GCC finds the real path of each system header it opens, at a cost: locate() does that here.
    lists = (["-E", "-dI"] if alone else ["-M", "-MG"]) + (["-fno-canonical-system-headers"] if gcc else [])
    return kept + lists + ["-H", "-x", language, "-"], "".join(f'#include "{path}"\n' for path in first + [main])


def reach(edges, start):
    """Every node the edges lead to from `start`, directly or through others."""
    found, waiting = set(), list(edges.get(start, ()))
    while waiting:
        name = waiting.pop()
        if name not in found:
            found.add(name)
            waiting += edges.get(name, ())
    return found


def named(relative, included, files):
    """The files an include line of `relative` may name: beside it first, then from the root, or below a folder."""
    near = os.path.normpath(os.path.join(os.path.dirname(relative), included))
    found = [other for other in files if other in (near, included) or other.endswith("/" + included)]
    return sorted(found, key=lambda other: (other != near, other != included, other))


def site_of(graph, index):
    """Where a backtrace was written: its innermost listfile line outside cmake/."""
    frames = []
    while index is not None:
        node = graph["nodes"][index]
        frames += [f"{graph['files'][node['file']]}:{node['line']}"] if "line" in node else []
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
        self.artifacts, self.generated = {}, {}  # archive -> its library; a source the build writes -> its target
        self.faults, self._paths, self._exported, self._allowed = {}, {}, {}, {}
        self.read_map(os.path.join(self.build, "layering", "targets.txt"))
        self.read_file_api(cmake)
        self.libraries, self.programs = self.claims()

    def read_map(self, path):
        raw, alias = defaultdict(list), {}
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                kind, *fields = line.rstrip("\n").split("\t")
                if kind == "layers":
                    self.layers = fields
                elif kind == "target" and fields[1] in LIBRARY_KINDS + ("EXECUTABLE",):
                    self.kind[fields[0]], self.folder[fields[0]] = fields[1], "" if fields[2] == "." else fields[2]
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
                self.generated.update({path[1]: name} if source.get("isGenerated") else {})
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
            link_lines[name] = [(word, site_of(graph, fragment.get("backtrace")), fragment["role"])
                                for fragment in target.get("link", {}).get("commandFragments", [])
                                for word in shlex.split(fragment["fragment"])]
        # What CMake links that the map does not name is linked privately. A program's link line says where each
        # library in it was written (and gives what the file API leaves out: the links inside a cycle, an archive
        # linked by its path); the file API, what the target that wrote it is, and whether that links it by name.
        for name, words in sorted(link_lines.items()):
            folders = [word[2:] for word, _, _ in words if word.startswith("-L")]
            for word, site, role in words:
                library, path = self.archive(word, folders)
                if library is None or library in reach(self.links, name):
                    continue
                users = [name] + sorted(reach(self.links, name))
                writer = next((user for user in users if self.linked.get(user, {}).get(library) == site), None)
                folder = os.path.dirname(site.split(":")[0]) if site else None
                writer = writer or next((user for user in users if self.folder[user] == folder), name)
                self.links[writer][library] = False
                self.written[writer, library] = site
                if role != "libraries" or word[:2] == "-l" or library not in self.linked.get(writer, {}):
                    self.faults.setdefault(f"{site or self.site(name)}: links {path}, the archive of {library}, by "
                                           f"its path (into {name}); CMake does not know it as {library}, so it does "
                                           f"not build {library} first: link {library} by name")
        for name in sorted(self.kind, key=lambda name: len(self.linked.get(name, ()))):
            reached = reach(self.links, name)
            for linked in self.linked.get(name, ()):
                if linked in self.kind and linked not in reached and linked != name:
                    self.links[name][linked] = False

    def archive(self, word, folders):
        """The library whose archive a link line's word names (its path, or -l<name> in a -L folder), and it."""
        names = [word[3:]] if word.startswith("-l:") else [f"lib{word[2:]}{end}" for end in (".a", ".so")]
        paths = [os.path.join(folder, name) for folder in folders for name in names] if word[:2] == "-l" else [word]
        found = [self.locate(path, self.build) for path in paths]
        return next(((self.artifacts[path], path[1]) for path in found if path in self.artifacts), (None, None))

    def template(self, path):
        """The file of its target's folder the build writes a source from, as the ninja file says."""
        with open(os.path.join(self.build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
            ninja = re.search(r"^CMAKE_MAKE_PROGRAM:\w+=(.*ninja.*)$", cache.read(), re.M)
        query = ninja and path in self.generated and subprocess.run(
            [ninja.group(1), "-C", self.build, "-t", "query", os.path.relpath(path, self.build)],
            capture_output=True, text=True).stdout
        inputs = re.findall(r"^    ([^|\s].*)$", query.split("  outputs:")[0], re.M) if query else []
        return next((relative for kind, relative in (self.locate(path, self.build) for path in inputs)
                     if kind == "tree" and relative.startswith(self.folder[self.generated[path]] + "/")), None)

    def locate(self, path, directory):
        """("build", full path) for a file of the build folder, ("tree", path from the root), or ("outside", path)."""
        if (path, directory) not in self._paths:
            real = os.path.realpath(os.path.join(directory, path))
            self._paths[path, directory] = (("build", real) if real.startswith(self.build + os.sep) else
                                            ("tree", os.path.relpath(real, self.root))
                                            if real.startswith(self.root + os.sep) else ("outside", real))
        return self._paths[path, directory]

    def claims(self):
        """Folder -> its libraries, and folder -> its programs; not a target that compiles none of its files."""
        libraries, programs = defaultdict(list), defaultdict(list)
        for name in sorted(self.kind):
            folder = self.folder[name]
            inside = [path for kind, path in self.files_of[name] if kind == "tree" and path.startswith(folder + "/")]
            if not self.at_top(name) and (inside or not self.files_of[name]):
                (programs if self.kind[name] == "EXECUTABLE" else libraries)[folder].append(name)
        return libraries, programs

    def owners(self, relative):
        """The targets a file belongs to, and whether it belongs to every one (not just any)."""
        if relative in self.listed:
            return sorted(self.listed[relative]), True
        folder = os.path.dirname(relative)
        while folder and folder not in self.libraries and folder not in self.programs:
            folder = os.path.dirname(folder)
        if folder in self.libraries:
            return self.libraries[folder], True
        return (self.programs[folder], False) if folder in self.programs else ([], True)

    def is_library(self, name):
        return self.kind[name] in LIBRARY_KINDS

    def exported(self, name):
        """The targets whose files a user of `name` may include: itself and its public links."""
        if name not in self._exported:
            self._exported[name] = {name}
            public = [linked for linked, exported in self.links[name].items() if exported]
            self._exported[name] = {name}.union(*(self.exported(linked) for linked in public))
        return self._exported[name]

    def allowed(self, name, header):
        """What a file of the target may include: a header, what it exports, but what it links privately."""
        if (name, header) not in self._allowed:
            private = {linked for linked, public in self.links[name].items() if not public}
            self._allowed[name, header] = (self.exported(name) - private if header else
                                           {name}.union(*(self.exported(linked) for linked in self.links[name])))
        return self._allowed[name, header]

    def at_top(self, name):
        """Declared at the top of the tree or in cmake/, outside every layer's folder."""
        return self.folder[name].split("/")[0] in ("", "cmake")

    def site(self, name, linked=None):
        """The listfile that declares the target, or where the link to `linked` is written."""
        return (self.written.get((name, linked)) or self.linked.get(name, {}).get(linked)
                or f"{self.folder[name] or '.'}/CMakeLists.txt")

    def layer(self, name):
        """The index of the library's place in the order (-1: none); None for a program placed nowhere, or a top one."""
        folder = self.folder[name]
        if self.at_top(name):
            return 0 if self.is_library(name) and name in self.precompiling else None  # Below every layer.
        if folder.split("/")[0] in UNLAYERED:
            return len(self.layers)
        places = [(len(entry), index) for index, entry in enumerate(self.layers)
                  if folder == entry or folder.startswith(entry + "/")]
        return max(places)[1] if places else (-1 if self.is_library(name) else None)


class Reading:
    """What the compiler reads for each target, held to the target's links."""

    def __init__(self, build):
        self.build, self.later = build, []  # files of the tree to read on their own, and what each is held to
        self.crossings, self.read = {}, set()  # (library, library it includes) -> an include; the files read
        self.opened, self.checked = {}, set()  # (file, what its includes are held to) -> what it opened; all seen
        self.refused = {}  # (fault, why) -> ({target refused: None}, {compiled file: None})

    def run(self):
        build, units = self.build, []
        with open(os.path.join(build.build, "compile_commands.json"), encoding="utf-8") as text:
            for entry in json.load(text):
                words = entry.get("arguments") or shlex.split(entry["command"])
                target = re.search(r"CMakeFiles/([^/]+)\.dir/", words[words.index("-o") + 1] if "-o" in words else "")
                if target and target.group(1) in build.kind:
                    units.append((target.group(1), words, entry["directory"], entry["file"]))
        self.commands_of = {name: (words, folder) for name, words, folder, _ in units if "-x" not in words}
        self.gcc = {compiler for compiler in {words[0] for _, words, _, _ in units} if "__clang__" not in
                    subprocess.run([compiler, "-dM", "-E", "-x", "c++", os.devnull], capture_output=True,
                                   text=True).stdout}
        with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
            self.judge_all(pool, [(name, words, folder, main, ((name,), False), False)
                                  for name, words, folder, main in units])
            for relative in tree_files(build.root):  # What no command reads: a header nothing includes yet.
                owners = build.owners(relative)[0]
                if not owners and relative not in build.precompiled:
                    build.faults.setdefault(f"{relative}: belongs to no target; move it into the folder of the "
                                            f"library or program that uses it")
                elif relative not in self.read and relative not in build.precompiled:
                    held = tuple(owner for owner in owners if build.is_library(owner)) or tuple(owners[:1])
                    self.later.append((relative, (held, not relative.endswith(SOURCE_EXTENSIONS))))
            while units := [unit for unit in map(self.on_its_own, self.later + self.passed_over()) if unit]:
                self.later = []
                self.judge_all(pool, units)
        for (said, why), (targets, mains) in self.refused.items():
            names = list(targets)
            who = " and ".join([", ".join(names[:3])] + ([f"{len(names) - 3} more"] if len(names) > 3 else []))
            told = why.format(who, *(("does", "links") if len(names) == 1 else ("do", "link"))) if why else ""
            reaches = f"; it reaches {len(mains)} compiled files" if len(mains) > 1 else ""
            build.faults.setdefault(said + told + reaches)

    def on_its_own(self, later):
        """Reads a file on its own, with a command of a target it belongs to, or else of one that links it."""
        (relative, held), names = later, sorted(self.commands_of)
        owners = set(self.build.owners(relative)[0] or held[0])
        name = next((name for name in names if name in owners), None) or next(
            (name for name in names if owners & reach(self.build.links, name)), None) or next(iter(names), None)
        return name and (name, *self.commands_of[name], os.path.join(self.build.root, relative), held, True)

    def judge_all(self, pool, units):
        def preprocess(unit):
            name, words, folder, main, _, alone = unit
            command, first = preprocessor_command(words, folder, main, alone, words[0] in self.gcc)
            with tempfile.TemporaryDirectory() as found_last:
                while True:
                    # -H writes a few bytes at a time: to a file, that costs much less than to a pipe.
                    with tempfile.TemporaryFile("w+") as opened:
                        result = subprocess.run(command + ["-idirafter", found_last], input=first, cwd=folder,
                                                stdout=subprocess.PIPE, stderr=opened, text=True, env=C_LOCALE)
                        opened.seek(0)
                        errors = opened.read()
                    # Read on its own, a file reads on past a header found nowhere, as if found empty.
                    missing = alone and re.search(r"fatal error: '?([^:'\n]+)'?(?:: No such file or directory| file not found)", errors)
                    empty = missing and os.path.normpath(os.path.join(found_last, missing.group(1)))
                    if not empty or not empty.startswith(found_last + os.sep) or os.path.exists(empty):
                        return result, errors
                    os.makedirs(os.path.dirname(empty), exist_ok=True)
                    open(empty, "w").close()
        for unit, (result, errors) in zip(units, pool.map(preprocess, units)):
            self.judge(unit, result, errors)

    def judge(self, unit, result, errors):
        """Judges what a compile read, or a file read `alone` and each include line there."""
        name, _, folder, main, held, alone = unit
        build, site, main_file = self.build, self.build.site(name), self.build.locate(main, folder)
        if result.returncode and not alone:
            return build.faults.setdefault(f"{main_file[1]}: the preprocessor fails on it for {name}:\n"
                                           f"{errors.strip()}")
        stack, held_of, lines = [(None, held)], {}, OPENED.findall(errors)
        for dots, path in lines:
            del stack[len(dots):]
            (parent, parent_held), file = stack[-1], build.locate(path, folder)
            self.opened.get((parent and parent[1], parent_held), set()).add(file[1])
            if file[0] != "tree" or (file[1] in build.precompiled and parent and parent[0] == "build"):
                file_held = parent_held
            else:
                said = (f"{parent[1]}: includes {{}}" if parent else f"{site}: {name} compiles {{}}"
                        if file == main_file else f"{site}: {name}'s compile command forces in {{}}")
                # A source is what the target compiles: its main file, or one its unity file includes.
                source = (file == main_file and not (alone and held[1])) or (
                    parent == main_file and main_file[0] == "build" and name in build.listed.get(file[1], ()))
                file_held = self.enter(said, parent_held, file[1], main, source)
            held_of.setdefault(file, file_held)
            stack.append((file, file_held))
        read_here, current = {file[1] for file in held_of if file[0] == "tree"}, None
        for marker, included in DIRECTIVE.findall(result.stdout) if alone else ():
            if marker:
                current = build.locate(re.sub(r"\\(.)", r"\1", marker), folder)
            elif current in held_of and current[0] == "tree":
                self.checked.add((current[1], held_of[current]))
                for other in named(current[1], included, read_here)[:1]:
                    if other not in self.opened.get((current[1], held_of[current]), ()):
                        self.enter(f"{current[1]}: includes {{}}", held_of[current], other, main)
        # -MG lists what is found nowhere as the include names it, among the files a compile read.
        rule, opened = result.stdout.replace("\\\n", " ").split("\n", 1)[0], {path for _, path in lines}
        for word in re.findall(r"(?:\\.|[^\s\\])+", rule.split(":", 1)[-1]) if not alone else ():
            path = word if word in opened else re.sub(r"\\(.)", r"\1", word)
            file = path not in opened and build.locate(path, folder)
            if file and not os.path.exists(os.path.join(build.root, file[1])):
                template = build.template(file[1])
                if template:
                    self.later.append((template, ((build.generated[file[1]],), False)))
                else:
                    self.refuse(f"{site}: {name} includes {path}, which is found nowhere the compiler looks; if "
                                f"the build writes it, build before the check", None, (), main)

    def enter(self, said, held, relative, main, source=False):
        """Holds a file read as `said` to the targets `held` gives; returns what its own includes are held to."""
        targets, build = held[0], self.build
        self.read.add(relative)
        owners, every = build.owners(relative)
        if not owners:
            self.refuse(f"{said.format(relative)}, which belongs to no target", None, (), main)
            return held
        for target, library in [(target, library) for target in targets if target not in owners for library in owners
                                if build.is_library(target) and build.is_library(library)]:
            self.crossings.setdefault((target, library), said.format(relative).replace(": inc", " inc"))
        why, refused = self.refusal(held, relative)
        if why:
            folder = build.folder[owners[0]] or os.path.dirname(relative)
            self.refuse(f"{said.format(relative)} from {folder}/ ({', '.join(owners)}), which ", why, refused, main)
        # A file several targets compile is held to each in its own commands.
        held = ((tuple(target for target in targets if target in owners) or tuple(owners)) if every else targets,
                not source)
        self.opened.setdefault((relative, held), set())
        return held

    def refuse(self, said, why, targets, main):
        """Tells a fault once, with each target it refuses and each compiled file that reads it."""
        found = self.refused.setdefault((said, why), ({}, {}))
        found[0].update(dict.fromkeys(targets))
        found[1][main] = None

    def refusal(self, held, relative):
        """Why the targets `held` gives may not read the file (None when they may), and whom that refuses."""
        (users, header), build = held, self.build
        owners, every = build.owners(relative)
        libraries = [owner for owner in owners if build.is_library(owner)]
        if not owners or all(user in owners for user in users):
            return None, ()
        if not libraries:  # A program's own files; test programs share their fixtures.
            in_tests = all(build.folder[user].split("/")[0] in UNLAYERED for user in users)
            return (None, ()) if in_tests or any(user in owners for user in users) else (
                "only those programs may include", ())

        def fits(user, only_public):
            allowed = build.allowed(user, only_public and build.is_library(user))
            return all(owner in allowed for owner in libraries)
        fit = [fits(user, header) for user in users]
        refused = [] if (all(fit) if every else any(fit)) else [user for user, ok in zip(users, fit) if not ok]
        if refused and header and all(build.is_library(user) and fits(user, False) for user in refused):
            return ("{0} {2} only privately; a library's headers may include only what it links publicly "
                    "(DEPENDS)"), refused
        return "{0} {1} not link" if refused else None, refused

    def passed_over(self):
        """The files whose include the preprocessor may have passed over: that name a file read they may not include."""
        by_name, found = defaultdict(list), []
        for relative in self.read:
            by_name[os.path.basename(relative)].append(relative)
        for (relative, held), opened in list(self.opened.items()):
            if (relative, held) not in self.checked:
                self.checked.add((relative, held))
                with open(os.path.join(self.build.root, relative), encoding="utf-8", errors="replace") as text:
                    for included, macro in INCLUDE.findall(text.read()):
                        others = self.read if macro else named(relative, included, by_name[os.path.basename(included)])
                        if any(other != relative and other not in opened and self.refusal(held, other)[0]
                               for other in others):
                            found.append((relative, held))
                            break
        return found


def rings(edges):
    """For each set of nodes whose edges go round, the shortest way round from its first node."""
    reached, found, done = {name: reach(edges, name) for name in edges}, [], set()
    for first in sorted(name for name in edges if name in reached[name]):
        if first not in done:
            done |= {name for name in reached[first] if first in reached.get(name, ())}
            # The shortest way from the first node back to itself, breadth first.
            came_from, frontier = {}, [first]
            while first not in came_from:
                following = []
                for name in frontier:
                    for linked in sorted(edges.get(name, ())):
                        if linked not in came_from:
                            came_from[linked] = name
                            following.append(linked)
                frontier = following
            ring = [first]
            while len(ring) == 1 or ring[-1] != first:
                ring.append(came_from[ring[-1]])
            found.append(ring[::-1])
    return found


def faults(build, crossings):
    """The faults of folders, of links, and of includes round a cycle."""
    for folder, names in sorted(build.libraries.items()):
        if len(names) > 1:
            yield (f"{folder}/CMakeLists.txt: {' and '.join(names)} share {folder}/; give each library a folder of "
                   f"its own, so that each header has one library")
    for relative, names in sorted(build.listed.items()):
        for name in sorted(names):
            folder = build.folder[name]
            if build.is_library(name) and folder and not relative.startswith(folder + "/"):
                yield (f"{folder}/CMakeLists.txt: {name} compiles {relative}, which lies outside {folder}/; a library "
                       f"compiles only its own folder's files, so that each file is held to its own library's links")
    for name in sorted(build.kind):
        own = build.layer(name)
        if build.at_top(name) and build.is_library(name) and name not in build.precompiling:
            where = "in cmake/" if build.folder[name] else "at the top of the tree (or in a file of cmake/)"
            yield (f"{build.site(name)}: {name} is a library declared {where}, where no layer holds it, so its "
                   f"links go unchecked; give it a folder of its own among the layers")
        elif own is not None and own < 0:
            yield (f"{build.folder[name]}/CMakeLists.txt: {name} has no place in the layers; list "
                   f"{build.folder[name]} among them")
        for linked in sorted(build.links[name]) if own is not None and own >= 0 else ():
            theirs = build.layer(linked)
            if theirs is not None and theirs > own:
                yield f"{build.site(name, linked)}: {name} links {linked} from {build.folder[linked]}/, a higher layer"
    for ring in rings({name: sorted(build.links[name]) for name in build.kind}):
        yield f"{build.site(ring[0], ring[1])}: links go round in a cycle: {' -> '.join(ring)}"
    for ring in rings({user: sorted(owner for other, owner in crossings if other == user) for user, _ in crossings}):
        steps = "; ".join(crossings[ring[at], ring[at + 1]] for at in range(len(ring) - 1))
        yield f"{build.folder[ring[0]] or '.'}/: includes go round in a cycle: {' -> '.join(ring)} ({steps})"


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(*sys.argv[1:])
    reading = Reading(build)
    reading.run()
    build.faults.update(dict.fromkeys(faults(build, reading.crossings)))
    if build.faults:
        print(*build.faults, f"{len(build.faults)} layering faults; layers, lowest first: {' '.join(build.layers)}",
              sep="\n", file=sys.stderr)
        return 1
    print(f"Layering holds for {len(build.kind)} targets in {len(set(build.libraries) | set(build.programs))} "
          f"folders, {len(reading.read)} files read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
