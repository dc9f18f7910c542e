"""What each target links beyond the links its properties name: archives and objects given by their path or
by -l, in whatever option of whatever listfile, as CMake's file API and the link commands the build runs show."""

import os
import shlex
from collections import defaultdict

from .build import reach
from .options import link_inputs


def entry_words(entry):
    """The words of a link property's entry, as CMake hands them on."""
    if entry.startswith("LINKER:"):
        return ["-Wl," + entry[7:]]
    try:
        return shlex.split(entry[6:] if entry.startswith("SHELL:") else entry)
    except ValueError:
        return [entry]


class Links:
    def __init__(self, build):
        self.build = build
        self.told = defaultdict(dict)  # a fault, but for whom -> {target linked into: None}
        self.placed = set()            # (target that writes a link, the file it links)
        # target -> the libraries it links by name: in its properties, or as CMake's file API says
        self.by_name = {name: set(build.links[name]) | set(build.linked.get(name, ())) for name in build.kind}
        # target -> the files the entries of its own link properties name
        self.named_by = {name: {file for file, _, _, _ in self.inputs([word for entry in entries
                                                                        for word in entry_words(entry)]) if file}
                         for name, entries in build.written_links.items()}

    def inputs(self, words):
        """Each file of the build a command's words name that the check judges (an archive or an object of a
        target, what a custom command makes, what it cannot read), with the word that names it, how (by its
        path, by -l<name>, or unread) and the index of that word."""
        build = self.build
        inputs, folders = link_inputs(words)
        for kind, written, names, index in inputs:
            if kind == "unread":
                yield None, written, kind, index
            for path in (names if kind == "path" else [os.path.join(folder, name) for folder in folders
                                                           for name in names]):
                file = build.locate(path, build.build)
                if file in build.made_by or (file[0] == "build" and build.ninja.rule_of(file[1]) == "CUSTOM_COMMAND"):
                    yield file, written, kind, index
                    break

    def place(self):
        """Places each link among the target's links, at the listfile that writes it, and tells each one CMake
        does not know as a target's: from the words of its link command CMake's file API gives (each with where
        it is written), and the words of the command the build runs (objects among its sources too)."""
        build = self.build
        for name in sorted(build.kind):
            fragments, seen = build.fragments[name], set()
            for file, written, kind, index in self.inputs([word for word, _, _ in fragments]):
                seen.add(file)
                self.place_one(name, file, written, kind, *fragments[index][1:])
            for file, written, kind, _ in self.inputs(build.link_commands.get(name, [])):
                if file not in seen:
                    seen.add(file)
                    self.place_one(name, file, written, kind, build.sources[name].get(file), None)
        # A path in a target's own link properties, though nothing links the target.
        for name, files in sorted(self.named_by.items()):
            for file in sorted(files - {file for writer, file in self.placed if writer == name}):
                self.place_one(name, file, file[1], "path", None, None)
        for (said, what), into in sorted(self.told.items()):
            build.faults.setdefault(f"{said} (into {build.who(sorted(into))}){what}")
        for name in sorted(build.kind, key=lambda name: len(build.linked.get(name, ()))):
            reached = reach(build.links, name)
            for linked in build.linked.get(name, ()):
                if linked in build.kind and linked not in reached and linked != name:
                    build.links[name][linked] = False

    def place_one(self, name, file, written, kind, site, role):
        build = self.build
        library = build.made_by.get(file)
        if library == name:
            return
        if library is None:
            what = (f"through {written}, which the check does not read" if kind == "unread" else
                    f"{written}, which a custom command makes, so that the check cannot judge what it compiled")
            self.told[f"{site or build.site(name)}: {name} links {what}", ""][name] = None
            return
        users = [name] + sorted(reach(build.links, name))
        by_name = role == "libraries" and kind == "path" and next(
            (user for user in users if site and build.linked.get(user, {}).get(library) == site), None)
        writer, site = (by_name, site) if by_name else self.writer(users, file, library, site)
        self.placed.add((writer, file))
        if library not in build.links[writer]:
            build.links[writer][library] = False
            build.written.setdefault((writer, library), site)
        # CMake's own word for a link by name (through an imported target, say): no listfile gives the file.
        given = role == "flags" or file in self.named_by.get(writer, ())
        if by_name or (library in self.by_name[writer] and not given):
            return
        archive = build.kind[library] != "OBJECT_LIBRARY" and file[1].endswith((".a", ".so", ".lib", ".dylib"))
        how = (f"the archive of {library} as {written}" if kind == "name" else
               f"{file[1]}, {'the archive' if archive else 'an object'} of {library}, by its path")
        self.told[f"{site}: links {how}", f"; it links {library} by name too: give {library} only by name"
                  if library in self.by_name[writer] else f"; CMake does not know it as {library}, so it does not "
                  f"build {library} first: link {library} by name"][name] = None

    def writer(self, users, file, library, site):
        """Which target writes a link by path, of those the link command links, and where: the one whose own
        link properties name the file (at the listfile the link command says, if its own), or else whose listfile
        the link command says, or the target linked."""
        build = self.build
        folder = os.path.dirname(site.split(":")[0]) if site else None
        named = next((user for user in users if file in self.named_by.get(user, ())), None)
        if named:
            return named, site if site and folder == build.folder[named] else build.site(named)
        here = sorted((user for user in users if build.folder[user] == folder),
                      key=lambda user: library not in self.by_name[user])
        return (here or users)[0], site or build.site(users[0])
