"""The build CMake generated: its targets, where each is declared and what it links, its files, and the
commands that compile and link them."""

import glob
import json
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict

from .ninja import Ninja
from .options import compile_of, launcher_environment, shell_words

SOURCE_EXTENSIONS = (".cpp", ".cc", ".cxx", ".c++", ".c")
# CMake's own files, which configure_file reads no template from.
LISTFILES = ("CMakeLists.txt", ".cmake")
HEADER_EXTENSIONS = (".h", ".hpp", ".hh", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tcc", ".tpp")
# Above every layer: test programs, benchmarks and fuzz targets may link anything.
UNLAYERED = ("tests", "bench", "fuzz")
LIBRARY_KINDS = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
# What the build writes for a target itself, and what it is called in a fault.
WRITTEN_FOR = ((re.compile(r"/CMakeFiles/([^/]+)\.dir/Unity/unity_\d+_\w+\.\w+$"), "{}'s unity build"),
               (re.compile(r"/CMakeFiles/([^/]+)\.dir/cmake_pch\.\w+$"), "{}'s precompiled header"))
# Generator expressions around a link that say where it holds: in this build, or only once installed.
BUILT_HERE = {"$<BUILD_INTERFACE:": True, "$<BUILD_LOCAL_INTERFACE:": True, "$<INSTALL_INTERFACE:": False}


def rejoined(entries):
    """The entries of a list property, with generator expressions cut at their ';' made whole."""
    whole, pending = [], None
    for entry in entries:
        pending = entry if pending is None else pending + ";" + entry
        if pending.count("$<") <= pending.count(">"):
            whole, pending = whole + [pending], None
    return whole + ([pending] if pending is not None else [])


def wrapped(entry, prefix):
    """What a generator expression that is the whole entry wraps, or None."""
    if not entry.startswith(prefix):
        return None
    depth = 0
    for at, character in enumerate(entry):
        depth += (entry.startswith("$<", at)) - (character == ">")
        if depth == 0:
            return entry[len(prefix):at] if at == len(entry) - 1 else None
    return None


def built_links(entry, private=False):
    """The links an entry of a link property makes in this build, each with whether it is only linked
    ($<LINK_ONLY:...>, which keeps it from the target's users)."""
    for prefix, here in BUILT_HERE.items():
        inner = wrapped(entry, prefix)
        if inner is not None:
            return [link for part in rejoined(inner.split(";")) for link in built_links(part, private)] if here else []
    inner = wrapped(entry, "$<LINK_ONLY:")
    if inner is not None:
        return [link for part in rejoined(inner.split(";")) for link in built_links(part, True)]
    return [(entry, private)] if entry else []


def reach(edges, start):
    """Every node the edges lead to from `start`, directly or through others."""
    found, waiting = set(), list(edges.get(start, ()))
    while waiting:
        name = waiting.pop()
        if name not in found:
            found.add(name)
            waiting += edges.get(name, ())
    return found


def site_of(graph, index):
    """Where a backtrace was written: its innermost listfile line outside cmake/."""
    frames = []
    while index is not None:
        node = graph["nodes"][index]
        frames += [f"{graph['files'][node['file']]}:{node['line']}"] if "line" in node else []
        index = node.get("parent")
    return next((frame for frame in frames if not frame.startswith("cmake/")), frames[0] if frames else None)


def contents(path):
    with open(path, "rb") as data:
        return data.read()


def is_build_tree(root, folder):
    """Whether a folder holds a build tree of the source tree `root`: its cache, beside CMake's own folder."""
    cache = os.path.join(folder, "CMakeCache.txt")
    if not os.path.isfile(cache) or not os.path.isdir(os.path.join(folder, "CMakeFiles")):
        return False
    with open(cache, encoding="utf-8", errors="surrogateescape") as text:
        home = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", text.read(), re.M)
    return bool(home) and os.path.realpath(home.group(1)) == root


def tree_files(root):
    """Every file of the tree, outside build trees and .git; a link that points nowhere (an editor's lock file, a
    link into a build folder not made yet) is no file, nor is a pipe or a socket."""
    for directory, children, files in os.walk(root):
        children[:] = sorted(child for child in children if child != ".git"
                             and not is_build_tree(root, os.path.join(directory, child)))
        yield from (os.path.normpath(os.path.relpath(os.path.join(directory, name), root)) for name in sorted(files)
                    if os.path.isfile(os.path.join(directory, name)))


def template_pattern(text):
    """What configure_file may write from a template: its variables filled in with anything, each
    #cmakedefine line made a #define or left undefined."""
    lines = []
    for line in text.split("\n"):
        defined = re.match(r"#([ \t]*)cmakedefine(01)?[ \t]+(\w+)(.*)$", line)
        if not defined:
            lines.append(filled(line))
            continue
        space, zero_one, name, rest = defined.groups()
        space = re.escape(space)
        lines.append(f"#{space}define {name} [01]" if zero_one else
                     f"(?:#{space}define {name}{filled(rest)}|/\\* #{space}undef {name} \\*/)")
    return re.compile("\n".join(lines), re.S)


def filled(text):
    """A pattern of a template's text whose variables (@NAME@, ${NAME}) hold anything."""
    return ".*?".join(re.escape(part) for part in re.split(r"@\w+@|\$\{\w+\}", text))


class Build:
    def __init__(self, root, build, cmake=None):
        self.root, self.build = os.path.realpath(root), os.path.realpath(build)
        self.layers, self.kind, self.folder = [], {}, {}
        self.links = defaultdict(dict)      # target -> {library it links: whether it exports it}
        self.written_links = defaultdict(list)  # target -> the entries of its link properties, as written
        self.listed = defaultdict(set)      # file of the tree -> targets that compile it
        self.precompiled, self.precompiling = set(), set()
        self.linked = {}                    # target -> {library CMake links it with: where that is written}
        self.written = {}                   # (target, library) -> where a link line says the link is written
        self.made_by = {}                   # a library's archive or a compiled object -> its target
        self.generated = {}                 # a source the build writes -> its target
        self.fragments = defaultdict(list)  # target -> each word of its link command: (word, site, role)
        self.sources = defaultdict(dict)    # target -> {a file it compiles or links among its sources: site}
        self.compiles, self.link_commands = [], {}  # each compile; target -> the words of its link command
        self.faults, self._paths, self._exported, self._allowed, self._copies = {}, {}, {}, {}, None
        self._tree, self._read_by_writer, self._flags_sites = None, {}, {}
        self.plain_flags = defaultdict(list)  # target -> its compile flags no listfile line gives
        with open(os.path.join(self.build, "CMakeCache.txt"), encoding="utf-8", errors="surrogateescape") as text:
            self.cache = dict(re.findall(r"^([\w.-]+):\w+=(.*)$", text.read(), re.M))
        if not self.cache.get("CMAKE_GENERATOR", "").startswith("Ninja"):
            sys.exit(f"{self.build}: not a Ninja tree; the check reads what the build runs from Ninja's files: "
                     f"configure it with -G Ninja")
        self.ninja = Ninja(self.build, self.cache["CMAKE_MAKE_PROGRAM"])
        self.read_map(os.path.join(self.build, "layering", "targets.txt"))
        self.read_file_api(cmake)
        self.read_commands()
        self.libraries, self.programs = self.claims()

    def read_map(self, path):
        raw, alias = defaultdict(list), {}
        with open(path, encoding="utf-8", errors="surrogateescape") as lines:
            for line in lines:
                kind, *fields = line.rstrip("\n").split("\t")
                if kind == "layers":
                    self.layers = fields
                elif kind == "target" and fields[1] in LIBRARY_KINDS + ("EXECUTABLE",):
                    self.kind[fields[0]], self.folder[fields[0]] = fields[1], "" if fields[2] == "." else fields[2]
                elif kind == "alias":
                    alias[fields[0]] = fields[1]
                elif kind in ("link", "usage", "options"):
                    raw[kind, fields[0]].append(fields[1])
        for (kind, name), entries in sorted(raw.items()):
            for written, private in [link for entry in rejoined(entries) for link in built_links(entry)]:
                linked = alias.get(written, written)
                if kind != "options" and linked in self.kind and name in self.kind:
                    self.links[name][linked] = self.links[name].get(linked, False) or (kind == "usage" and not private)
                else:
                    self.written_links[name].append(written)

    def read_file_api(self, cmake):
        reply = os.path.join(self.build, ".cmake", "api", "v1", "reply")
        if not glob.glob(os.path.join(reply, "index-*.json")) and cmake:
            subprocess.run([cmake, self.build], stdout=subprocess.DEVNULL, check=True)
        indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
        if not indexes:
            sys.exit(f"{self.build}: CMake's file API has not answered; configure the tree with CMake")

        def load(name):
            with open(os.path.join(reply, name), encoding="utf-8", errors="surrogateescape") as text:
                return json.load(text)
        codemodel = load(load(os.path.basename(indexes[-1]))["reply"]["codemodel-v2"]["jsonFile"])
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
                self.generated.update({path[1]: name} if source.get("isGenerated") else {})
                self.sources[name][path] = site_of(graph, source.get("backtrace"))
                if path[0] == "tree":
                    self.listed[path[1]].add(name)
            for group in target.get("compileGroups", []):
                # What CMake gives with no listfile line: the language's flags, from the cache or a toolchain file.
                self.plain_flags[name] += [fragment["fragment"] for fragment in group.get("compileCommandFragments", [])
                                           if "backtrace" not in fragment]
                for header in group.get("precompileHeaders", []):
                    self.precompiled.add(self.locate(header["header"], self.root)[1])
                    self.precompiling.add(name)
            for artifact in target.get("artifacts", []):
                self.made_by[self.locate(artifact["path"], self.build)] = name
            self.linked[name] = {dependency["id"].rsplit("::@", 1)[0]: site_of(graph, dependency.get("backtrace"))
                                 for dependency in target.get("dependencies", [])}
            for fragment in target.get("link", {}).get("commandFragments", []):
                for word in shlex.split(fragment["fragment"]):
                    self.fragments[name].append((word, site_of(graph, fragment.get("backtrace")), fragment["role"]))

    def read_commands(self):
        """The compile and link commands of the targets, as the build runs them: a compile's target is named in
        the path of its object, a link's by its output; what compiles through a launcher the check cannot follow
        is a fault."""
        compilers = {self.cache[f"CMAKE_{language}_COMPILER"] for language in ("C", "CXX")
                     if f"CMAKE_{language}_COMPILER" in self.cache}
        launchers = defaultdict(list)
        for kind, output, source, command in self.ninja.commands():
            words = shell_words(command)
            target = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
            if kind == "compile" and target and target.group(1) in self.kind:
                name = target.group(1)
                self.made_by[self.locate(output, self.build)] = name
                at = next((at for at, word in enumerate(words) if word in compilers), None)
                environment = launcher_environment(words[:at]) if at is not None else None
                if environment is None:
                    launchers[" ".join(words[:at]) if at is not None else
                              f"{words[0]}, not the compiler CMake found,"].append(name)
                    continue
                main = os.path.join(self.build, source)
                self.compiles.append((name, compile_of(words[at:], main), environment, main))
            elif kind == "link" and self.locate(output, self.build) in self.made_by:
                self.link_commands[self.made_by[self.locate(output, self.build)]] = words
        for launcher, names in sorted(launchers.items()):
            who = sorted(set(names))
            self.faults.setdefault(
                f"{self.site(who[0])}: {self.who(who)} {'compiles' if len(who) == 1 else 'compile'} through "
                f"{launcher}, a launcher the check cannot follow (it follows env, cmake -E env and ccache)")

    def templates(self, path):
        """The files of the tree the build writes a file from that may be its templates: those whose name shows
        C or C++ (Widget.cpp.in, Config.h.in), not the scripts it runs."""
        extensions = {extension[1:] for extension in SOURCE_EXTENSIONS + HEADER_EXTENSIONS}
        inputs = [self.locate(path, self.build) for path in self.ninja.inputs(path)]
        return [relative for kind, relative in inputs
                if kind == "tree" and extensions & set(os.path.basename(relative).split(".")[1:])]

    def locate(self, path, directory):
        """("build", full path) for a file of the build folder, ("tree", path from the root), or ("outside", path).
        A file the build copied from the tree is that file of the tree."""
        if (path, directory) not in self._paths:
            real = os.path.realpath(os.path.join(directory, path))
            self._paths[path, directory] = (self.copied(real) if real.startswith(self.build + os.sep) else
                                            ("tree", os.path.relpath(real, self.root))
                                            if real.startswith(self.root + os.sep) else ("outside", real))
        return self._paths[path, directory]

    def copied(self, path):
        """("tree", its original) for a file of the build folder that is a copy of one of the tree, else
        ("build", path). A copy holds the original's text, and the command that wrote it read the original, or no
        template it read could have written that text (file(COPY) leaves only the text as a trace)."""
        if self._copies is None:
            self._copies = defaultdict(list)
            for relative in self.tree():
                self._copies[os.path.getsize(os.path.join(self.root, relative))].append(relative)
        size = os.path.getsize(path) if os.path.isfile(path) else 0
        if not size or not self._copies.get(size):
            return "build", path
        content = contents(path)
        same = [relative for relative in self._copies[size] if contents(os.path.join(self.root, relative)) == content]
        if not same:
            return "build", path
        read = self.read_by_writer(path)
        original = next((relative for relative in same if relative in read), None)
        if original:
            return "tree", original
        text = os.fsdecode(content)
        if any(template_pattern(os.fsdecode(contents(os.path.join(self.root, template)))).fullmatch(text)
               for template in read if not template.endswith(LISTFILES)):
            return "build", path
        return "tree", sorted(same, key=lambda other: os.path.basename(other) != os.path.basename(path))[0]

    def read_by_writer(self, path):
        """The files of the tree read to write a file of the build folder: by the command of the build that writes
        it, or else by the configure (configure_file's templates among them)."""
        key = path if self.ninja.writes(path) else os.path.join(self.build, "build.ninja")
        if key not in self._read_by_writer:
            self._read_by_writer[key] = set()
            for input_ in self.ninja.inputs(key):
                real = os.path.realpath(os.path.join(self.build, input_))
                if real.startswith(self.root + os.sep) and not real.startswith(self.build + os.sep):
                    self._read_by_writer[key].add(os.path.relpath(real, self.root))
        return self._read_by_writer[key]

    def tree(self):
        """Every file of the tree (tree_files), listed once."""
        if self._tree is None:
            self._tree = list(tree_files(self.root))
        return self._tree

    def claims(self):
        """Folder -> its libraries, and folder -> its programs; not a target that compiles none of its files."""
        libraries, programs = defaultdict(list), defaultdict(list)
        for name in sorted(self.kind):
            folder = self.folder[name]
            inside = [path for kind, path in self.sources[name] if kind == "tree" and path.startswith(folder + "/")]
            if not self.at_top(name) and (inside or not self.sources[name]):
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

    def flags_site(self, name, written):
        """Where a file that the compile flags of every target force in is named, and by what: the line of the
        toolchain file that names it, or else the cache; None for a flag of the target's own."""
        if not any(written in flags for flags in self.plain_flags[name]):
            return None
        if written not in self._flags_sites:
            variable = next((variable for variable, value in sorted(self.cache.items())
                             if re.fullmatch(r"CMAKE_\w+_FLAGS(?:_\w+)?", variable) and written in value), None)
            said = f"{variable} forces in" if variable else "the compile flags force in"
            toolchain = os.path.join(self.build, self.cache.get("CMAKE_TOOLCHAIN_FILE", ""))
            lines = []
            if os.path.isfile(toolchain):
                with open(toolchain, encoding="utf-8", errors="surrogateescape") as text:
                    lines = text.read().splitlines()
            line = next((at for at, text in enumerate(lines, 1) if os.path.basename(written) in text), None)
            self._flags_sites[written] = (
                (f"{self.shown(toolchain)}:{line}", said) if line else
                (self.shown(os.path.join(self.build, "CMakeCache.txt")), said) if variable else None)
        return self._flags_sites[written]

    def shown(self, path):
        """A path as a fault gives it: from the root for a file of the tree."""
        real = os.path.realpath(path)
        return os.path.relpath(real, self.root) if real.startswith(self.root + os.sep) else real

    def who(self, names):
        """Targets named in a fault: three, and how many more."""
        names = list(names)
        named, more = (names[:3], [f"{len(names) - 3} more"]) if len(names) > 3 else (names[:-1], names[-1:])
        return " and ".join(([", ".join(named)] if named else []) + more)

    def speaker(self, file):
        """Who reads what a file includes, as a fault names it: the file of the tree, or for a file the build
        writes for a target (its unity code, its precompiled header), the target, at its listfile."""
        for pattern, said in WRITTEN_FOR:
            written_for = file[0] == "build" and pattern.search(file[1])
            if written_for and written_for.group(1) in self.kind:
                return self.site(written_for.group(1)), said.format(written_for.group(1))
        return file[1], None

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
