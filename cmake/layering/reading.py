"""What the compiler reads for each target, held to the target's links."""

import concurrent.futures
import os
import subprocess
from collections import defaultdict, namedtuple

from . import preprocessor
from .build import HEADER_EXTENSIONS, LISTFILES, SOURCE_EXTENSIONS, UNLAYERED, contents, reach

# A reading of the preprocessor: for a target's compile, or of one file `alone` (with its include lines), which
# for the template of a file the build `writes` may not pass a header found nowhere. `held` says whose links
# the files it reads are held to, and whether as a library's header; a file read alone reads the files `before`
# it first, for the macros they define.
Unit = namedtuple("Unit", "name compile environment main held alone writes before", defaults=((),))


def named(relative, included, files):
    """The files an include line of `relative` may name: beside it first, then from the root, or below a folder."""
    near, included = os.path.normpath(os.path.join(os.path.dirname(relative), included)), os.path.normpath(included)
    found = [other for other in files if other in (near, included) or other.endswith("/" + included)]
    return sorted(found, key=lambda other: (other != near, other != included, other))


def judged_alone(root, relative):
    """Whether a file no command reads is C or C++ to judge: by its name, or by an include line in its text
    (not CMake's own files, nor a script)."""
    if relative.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS):
        return True
    if relative.endswith(LISTFILES):
        return False
    with open(os.path.join(root, relative), "rb") as text:
        content = text.read()
    return b"\0" not in content and not content.startswith(b"#!") and \
        preprocessor.holds_include_line(preprocessor.decoded(content))


class Reading:
    def __init__(self, build):
        # Files of the tree to read on their own: (file, held, what it writes, files read before it).
        self.build, self.later = build, []
        self.crossings, self.read = {}, set()  # (library, library it includes) -> an include; the files read
        self.opened, self.checked = {}, set()  # (file, what its includes are held to) -> what it opened; all seen
        self.refused = {}  # (fault, why) -> ({target refused: None}, {compiled file: None})
        self.macro_reads, self._library_files = set(), None  # (file, held, header read first); library -> its files

    def run(self):
        build = self.build
        self.commands_of = {}
        for name, compile_, environment, main in build.compiles:
            if not compile_.header:
                self.commands_of.setdefault(name, (compile_, environment))
        self.gcc = {compiler for compiler in {compile_.words[0] for _, compile_, _, _ in build.compiles}
                    if "__clang__" not in subprocess.run([compiler, "-dM", "-E", "-x", "c++", os.devnull],
                                                         capture_output=True, text=True).stdout}
        with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
            self.judge_all(pool, [Unit(name, compile_, environment, main, ((name,), False), False, None)
                                  for name, compile_, environment, main in build.compiles])
            for relative in build.tree():  # What no command reads: a header nothing includes yet.
                owners = build.owners(relative)[0]
                if (relative in build.precompiled and not owners) or not judged_alone(build.root, relative):
                    continue
                if not owners:
                    build.faults.setdefault(f"{relative}: belongs to no target; move it into the folder of the "
                                            f"library or program that uses it")
                elif relative not in self.read:
                    held = tuple(owner for owner in owners if build.is_library(owner)) or tuple(owners[:1])
                    self.later.append((relative, (held, not relative.endswith(SOURCE_EXTENSIONS)), None, ()))
            while units := [unit for unit in map(self.on_its_own, dict.fromkeys(self.later + self.passed_over()))
                            if unit]:
                self.later = []
                self.judge_all(pool, units)
        for (said, why), (targets, mains) in self.refused.items():
            names = list(targets)
            told = why.format(build.who(names), *(("does", "links") if len(names) == 1 else ("do", "link"))) \
                if why else ""
            reaches = f"; it reaches {len(mains)} compiled files" if len(mains) > 1 else ""
            build.faults.setdefault(said + told + reaches)

    def on_its_own(self, later):
        """Reads a file on its own, with a command of a target it belongs to, or else of one that links it."""
        (relative, held, writes, before), names = later, sorted(self.commands_of)
        owners = set(self.build.owners(relative)[0] or held[0])
        name = next((name for name in names if name in owners), None) or next(
            (name for name in names if owners & reach(self.build.links, name)), None) or next(iter(names), None)
        return name and Unit(name, *self.commands_of[name], os.path.join(self.build.root, relative), held, True,
                             writes, tuple(os.path.join(self.build.root, first) for first in before))

    def judge_all(self, pool, units):
        def preprocess(unit):
            compile_ = unit.compile
            # GCC finds the real path of each system header it opens, at a cost: locate() does that here.
            # Read alone, -v lists the folders searched, to find what an include line passed over names.
            command = compile_.words + (["-E", "-dI", "-v"] if unit.alone else ["-M", "-MG"]) + (
                ["-fno-canonical-system-headers"] if compile_.words[0] in self.gcc else []) + [
                "-H", "-x", compile_.language, "-"]
            environment = {**os.environ, **unit.environment, "LC_ALL": "C"}  # The messages, as read here.
            environment = {name: value for name, value in environment.items() if value is not None}
            return preprocessor.run(command, compile_.first_file(unit.main, unit.alone, unit.before), self.build.build,
                                    environment, unit.alone and not unit.writes)
        for unit, result in zip(units, pool.map(preprocess, units)):
            self.judge(unit, *result)

    def judge(self, unit, status, output, errors):
        """Judges what a compile read, or a file read alone and each include line there."""
        build, folder = self.build, self.build.build
        name, held, main = unit.name, unit.held, unit.main
        site, main_file = build.site(name), build.locate(main, folder)
        if status and not unit.alone:
            return self.failed(unit, status, errors)
        if unit.compile.unread and not unit.alone:
            self.refuse(f"{site}: {name}'s compile command gives {', '.join(unit.compile.unread)}, which the check "
                        f"does not read", None, (), main)
        stack, held_of, lines = [(None, held)], {}, preprocessor.opened(errors)
        for depth, path in lines:
            del stack[depth:]
            (parent, parent_held), file = stack[-1], build.locate(path, folder)
            self.opened.get((parent and parent[1], parent_held), set()).add(file[1])
            if file[0] != "tree" or (file[1] in build.precompiled and parent and parent[0] == "build"
                                     and not build.owners(file[1])[0]):
                file_held = parent_held  # What the build writes, and a precompiled header of no target's.
            else:
                said = (self.said_by(parent) if parent else (site, f"{name} compiles") if file == main_file
                        else (main_file[1], "includes") if unit.alone else self.forced_in_by(unit, file))
                # A source is what the target compiles: its main file, or one its unity file includes.
                source = (file == main_file and not (unit.alone and held[1])) or (
                    parent == main_file and main_file[0] == "build" and name in build.listed.get(file[1], ()))
                file_held = self.enter(said, parent_held, file[1], main, source)
            held_of.setdefault(file, file_held)
            stack.append((file, file_held))
        if unit.alone:
            self.judge_include_lines(unit, held_of, errors, output)
        else:
            self.judge_dependencies(unit, output, {path for _, path in lines})

    def failed(self, unit, status, errors):
        """A compile the preprocessor fails on, told once in one line: where its first error is, and what."""
        build = self.build
        error = preprocessor.first_error(errors)
        path, position, message = error or (None, "", f"it ends with status {status} and no error")
        file = build.locate(path, build.build) if path else None
        if file and file[0] == "tree":
            where = file[1] + position
        else:  # Told at the compile's main file, or for a file the build writes for the target, its listfile.
            where = build.speaker(build.locate(unit.main, build.build))[0]
            message = f"{path}{position}: {message}" if path else message
        self.refuse(f"{where}: the preprocessor fails for ", "{0}: " + message.replace("{", "{{").replace("}", "}}"),
                    (unit.name,), unit.main)

    def forced_in_by(self, unit, file):
        """Where a file a compile's command forces in is told, and as what: once, where the toolchain or the cache
        gives every target the flag; else at the target's listfile."""
        build = self.build
        written = next((written for written in unit.compile.forced if build.locate(written, build.build) == file), None)
        return (written and build.flags_site(unit.name, written)) or (
            build.site(unit.name), f"{unit.name}'s compile command forces in")

    def judge_include_lines(self, unit, held_of, errors, output):
        """A file read alone: each include line, though the preprocessor passed over it, found as the compiler
        finds it; in a template, an include it cannot read (a name the build fills in)."""
        build, current, path = self.build, None, None
        read_here = {file[1] for file in held_of if file[0] == "tree"}
        search = preprocessor.search_list(errors)
        for marker, directive in preprocessor.directives(output):
            if marker:
                current, path = build.locate(marker, build.build), os.path.join(build.build, marker)
            elif current in held_of and current[0] == "tree":
                self.checked.add((current[1], held_of[current]))
                if search:
                    found = preprocessor.found(path, directive, search, build.build)
                    file = found and build.locate(found, build.build)
                    others = [file[1]] if file and file[0] == "tree" else []
                else:
                    others = named(current[1], directive[2], read_here)[:1]
                for other in others:
                    if other not in self.opened.get((current[1], held_of[current]), ()):
                        self.enter((current[1], "includes"), held_of[current], other, unit.main)
        self.read_with_macros(unit, held_of, errors)
        relative = build.locate(unit.main, build.build)[1]
        for line in preprocessor.unreadable_includes(errors) if unit.writes else ():
            self.refuse(f"{relative}: the build writes {os.path.relpath(unit.writes, build.build)} from it, filling "
                        f"in what it includes, which the check cannot judge ({line.split('error: ', 1)[-1]})",
                        None, (), unit.main)

    def read_with_macros(self, unit, held_of, errors):
        """An include line that names its file by a macro no file it reads defines: read again after each header
        of its own library that defines that macro."""
        if unit.before:
            return
        for path, line in preprocessor.includes_by_macro(errors):
            file = self.build.locate(path, self.build.build)
            macro = file in held_of and file[0] == "tree" and preprocessor.macro_included(
                preprocessor.decoded(contents(os.path.join(self.build.root, file[1]))), line)
            for definer in self.defining(file[1], macro) if macro else ():
                if (file[1], held_of[file], definer) not in self.macro_reads:
                    self.macro_reads.add((file[1], held_of[file], definer))
                    self.later.append((file[1], held_of[file], None, (definer,)))

    def defining(self, relative, macro):
        """The other files of the libraries a file belongs to whose text defines the macro."""
        if self._library_files is None:
            self._library_files = defaultdict(list)
            for other in self.build.tree():
                for owner in self.build.owners(other)[0] if not other.endswith(LISTFILES) else ():
                    self._library_files[owner].append(other)
        found = set()
        for owner in self.build.owners(relative)[0]:
            found.update(other for other in self._library_files[owner] if other != relative and
                         preprocessor.defines(preprocessor.decoded(contents(os.path.join(self.build.root, other))),
                                              macro))
        return sorted(found)

    def judge_dependencies(self, unit, output, opened):
        """A compile: the files it reads that -H did not show (through an option the check does not follow), and
        each it finds nowhere, which the build may write."""
        build, name, folder = self.build, unit.name, self.build.build
        site, unfollowed, located = build.site(name), [], None
        for written, path in preprocessor.dependencies(output):
            if written in opened or path in opened or (os.path.isabs(path) and not path.startswith(
                    (build.root, build.build)) and os.path.exists(path)):
                continue  # Read as -H says, or another system's.
            # The same file, as -H and -M may write it otherwise.
            located = located or {build.locate(path, folder) for path in opened}
            file = build.locate(path, folder)
            if file in located:
                continue
            if os.path.exists(os.path.join(build.root, file[1])):
                unfollowed += [file[1]] if file[0] == "tree" else []
                continue
            places = [path] if os.path.isabs(path) else [os.path.join(place, path) for place in unit.compile.folders
                                                         + [os.path.dirname(unit.main), folder]]
            writes = next((file for file in (build.locate(place, folder) for place in places)
                           if file[0] == "build" and build.ninja.writes(file[1])), None)
            templates = writes and build.templates(writes[1])
            if not templates:
                self.refuse(f"{site}: {name} includes {path}, which is found nowhere the compiler looks; if "
                            f"the build writes it, build before the check", None, (), unit.main)
            for template in templates or ():
                source = build.generated.get(writes[1]) == name
                said = (site, f"{name} reads {os.path.relpath(writes[1], folder)}, which the build writes from")
                self.later.append((template, self.enter(said, unit.held, template, unit.main, source), writes[1], ()))
        if unfollowed:
            given = [word for word in unit.compile.words if any(os.path.basename(file) in word for file in unfollowed)]
            self.refuse(f"{site}: {name}'s compile reads {build.who(unfollowed)} by a way the check does not follow "
                        f"({' '.join(given) or 'an option it does not know'})", None, (), unit.main)

    def said_by(self, file):
        """Where a file's include is told, and as whose."""
        where, subject = self.build.speaker(file)
        return (where, f"{subject} includes") if subject else (where, "includes")

    def enter(self, said, held, relative, main, source=False):
        """Holds a file read as `said` to the targets `held` gives; returns what its own includes are held to."""
        targets, build = held[0], self.build
        where, verb = said
        self.read.add(relative)
        owners, every = build.owners(relative)
        if not owners:
            self.refuse(f"{where}: {verb} {relative}, which belongs to no target", None, (), main)
            return held
        step = f"{where} {verb} {relative}" if verb == "includes" else f"{verb} {relative}"
        for target, library in [(target, library) for target in targets if target not in owners for library in owners
                                if build.is_library(target) and build.is_library(library)]:
            self.crossings.setdefault((target, library), step)
        why, refused = self.refusal(held, relative)
        if why:
            folder = build.folder[owners[0]] or os.path.dirname(relative)
            self.refuse(f"{where}: {verb} {relative} from {folder}/ ({', '.join(owners)}), which ", why, refused, main)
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
        """The files whose include the preprocessor may have passed over: that name a file read they may not
        include, or name one the text does not show (through a macro, or written oddly)."""
        by_name, found = defaultdict(list), []
        for relative in self.read:
            by_name[os.path.basename(relative)].append(relative)
        for (relative, held), opened in list(self.opened.items()):
            if (relative, held) not in self.checked:
                self.checked.add((relative, held))
                with open(os.path.join(self.build.root, relative), "rb") as text:
                    names = preprocessor.include_names(preprocessor.decoded(text.read()))
                for included in names:
                    others = self.read if included is None else named(
                        relative, included, by_name[os.path.basename(included)])
                    if any(other != relative and other not in opened and self.refusal(held, other)[0]
                           for other in others):
                        found.append((relative, held, None, ()))
                        break
        return found
