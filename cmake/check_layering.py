#!/usr/bin/python3
"""Fails on any #include of a folder that the including folder's target does not link, and on
any link up the layers or round a cycle.

Usage: check_layering.py <build>/layering/targets.txt <source root>

The map is written by cmake/Layering.cmake. A folder belongs to the targets declared in it;
a file in a folder without targets belongs to the nearest folder above that has some. A
target may include the folders of its own sources, of the targets it links, and of whatever
those export (their public links), transitively.

Links go down the layers: a library takes the place of the longest entry of the map's order
that is its folder or a folder above it, and may link only libraries of that place or below.
A library placed nowhere is refused, and so is any cycle of links, within one place too.
"""

import os
import re
import sys
from collections import defaultdict

SOURCE_EXTENSIONS = (".cpp", ".cc", ".c")
HEADER_EXTENSIONS = (".h", ".hpp", ".hh", ".inc", ".ipp")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.M)
# Above every layer: test programs, benchmarks and fuzz targets may link anything.
UNLAYERED = ("tests", "bench", "fuzz")


def unwrap(library):
    """The target named by a link entry, or None for one made by a generator expression."""
    match = re.fullmatch(r"\$<LINK_ONLY:(.+)>", library)
    if match:
        return match.group(1)
    return None if library.startswith("$<") else library


class Project:
    def __init__(self, map_path, root):
        self.root = os.path.realpath(root)
        self.layers = []
        self.kind = {}
        self.folder = {}
        self.sources = defaultdict(set)
        self.links = defaultdict(list)
        self.usage = defaultdict(list)
        with open(map_path, encoding="utf-8") as lines:
            for line in lines:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "layers":
                    self.layers = fields[1:]
                elif fields[0] == "target":
                    _, name, kind, folder = fields
                    self.kind[name] = kind
                    self.folder[name] = "" if folder == "." else folder
                elif fields[0] == "source":
                    path = os.path.realpath(fields[2])
                    if path.startswith(self.root + os.sep):
                        self.sources[fields[1]].add(os.path.relpath(path, self.root))
                elif fields[0] == "link":
                    self.links[fields[1]].append(fields[2])
                elif fields[0] == "usage" and not fields[2].startswith("$<LINK_ONLY:"):
                    self.usage[fields[1]].append(fields[2])
        # Targets declared at the top (shared precompiled headers) own no folder.
        self.owners = defaultdict(list)
        for name, folder in self.folder.items():
            if folder:
                self.owners[folder].append(name)
        self._exported = {}

    def targets_of(self, names):
        return [name for name in (unwrap(entry) for entry in names) if name in self.kind]

    def exported(self, name):
        """The targets whose headers a user of `name` may include: itself and its public links."""
        if name not in self._exported:
            self._exported[name] = {name}
            found = {name}
            for used in self.targets_of(self.usage[name]):
                found |= self.exported(used)
            self._exported[name] = found
        return self._exported[name]

    def allowed_folders(self, name):
        direct = self.targets_of(self.links[name]) + self.targets_of(self.usage[name])
        allowed = {name}
        for linked in direct:
            allowed |= self.exported(linked)
        folders = {self.folder[target] for target in allowed}
        folders |= {os.path.dirname(source) for source in self.sources[name]}
        return folders

    def owner_folder(self, relative_path):
        """The nearest folder at or above the file's own that declares targets."""
        folder = os.path.dirname(relative_path)
        while True:
            if folder in self.owners:
                return folder
            if not folder:
                return None
            folder = os.path.dirname(folder)

    def only_programs(self, folder):
        return all(self.kind[name] == "EXECUTABLE" for name in self.owners[folder])

    def layer(self, name):
        """The index of the library's place in the order; None for a target of the top folder."""
        folder = self.folder[name]
        if not folder:
            return None
        if folder.split("/")[0] in UNLAYERED:
            return len(self.layers)
        places = [(len(entry), index) for index, entry in enumerate(self.layers)
                  if folder == entry or folder.startswith(entry + "/")]
        return max(places)[1] if places else -1


def included_files(path, root):
    """(line number, text as written, path relative to root) of each include found in the tree."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    for match in INCLUDE.finditer(text):
        written = match.group(2)
        candidates = [os.path.join(root, written)]
        if match.group(1) == '"':
            candidates.insert(0, os.path.join(os.path.dirname(path), written))
        for candidate in candidates:
            candidate = os.path.realpath(candidate)
            if candidate.startswith(root + os.sep) and os.path.isfile(candidate):
                line = text.count("\n", 0, match.start()) + 1
                yield line, written, os.path.relpath(candidate, root)
                break


def files_in(project, folder):
    """The C++ files of a folder, down to (not into) subfolders that declare targets."""
    for directory, children, files in os.walk(os.path.join(project.root, folder)):
        relative = os.path.relpath(directory, project.root)
        relative = "" if relative == "." else relative
        if relative != folder and relative in project.owners:
            children[:] = []
            continue
        children[:] = [child for child in children
                       if not os.path.isfile(os.path.join(directory, child, "CMakeCache.txt"))]
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS):
                yield os.path.join(relative, name)


def include_faults(project):
    compiled_by = defaultdict(list)
    for name, sources in project.sources.items():
        for source in sources:
            compiled_by[source].append(name)
    allowed = {name: project.allowed_folders(name) for name in project.kind}
    faults = []
    for folder in sorted(project.owners):
        for relative in files_in(project, folder):
            # A compiled file must suit every program it is compiled into; a header, any one
            # target of its folder.
            # Test programs share header-only fixtures; their libraries still must be linked.
            in_tests = relative.split("/")[0] in UNLAYERED
            users = compiled_by.get(relative)
            every = bool(users)
            users = users or project.owners[folder]
            for line, written, target_file in included_files(os.path.join(project.root, relative), project.root):
                owner = project.owner_folder(target_file)
                if owner is None or (in_tests and project.only_programs(owner)):
                    continue
                fits = [owner in allowed[user] for user in users]
                if all(fits) if every else any(fits):
                    continue
                refused = ", ".join(user for user, fit in zip(users, fits) if not fit)
                faults.append(f"{relative}:{line}: includes \"{written}\" from {owner}/ "
                              f"({', '.join(project.owners[owner])}), which {refused} does not link")
    return faults


def linked_targets(project, name):
    return project.targets_of(project.links[name] + project.usage[name])


def link_faults(project):
    faults = []
    for name in sorted(project.kind):
        own = project.layer(name)
        if own is None:
            continue
        if own < 0:
            faults.append(f"{project.folder[name]}/CMakeLists.txt: {name} has no place in the "
                          f"layers; list {project.folder[name]} among them")
            continue
        for linked in linked_targets(project, name):
            theirs = project.layer(linked)
            if theirs is not None and theirs > own:
                faults.append(f"{project.folder[name]}/CMakeLists.txt: {name} links {linked} "
                              f"from {project.folder[linked]}/, a higher layer")
    return sorted(set(faults))


def cycle_faults(project):
    """One fault per set of targets whose links go round, showing the shortest way round."""
    edges = {name: sorted(set(linked_targets(project, name))) for name in project.kind}
    # Tarjan's strongly connected components.
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def connect(name):
        index[name] = low[name] = len(index)
        stack.append(name)
        on_stack.add(name)
        for linked in edges[name]:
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

    for name in sorted(project.kind):
        if name not in index:
            connect(name)
    faults = []
    for group in groups:
        first = min(group)
        if len(group) == 1 and first not in edges[first]:
            continue
        # The shortest way from the first target back to itself, within the group.
        came_from, frontier = {}, [first]
        while first not in came_from:
            following = []
            for name in frontier:
                for linked in edges[name]:
                    if linked in group and linked not in came_from:
                        came_from[linked] = name
                        following.append(linked)
            frontier = following
        ring = [first]
        while len(ring) == 1 or ring[-1] != first:
            ring.append(came_from[ring[-1]])
        ring.reverse()
        faults.append(f"{project.folder[first] or '.'}/CMakeLists.txt: links go round in a cycle: "
                      f"{' -> '.join(ring)}")
    return sorted(faults)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    project = Project(sys.argv[1], sys.argv[2])
    faults = link_faults(project) + cycle_faults(project) + include_faults(project)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} layering faults; layers, lowest first: {' '.join(project.layers)}",
              file=sys.stderr)
        return 1
    print(f"Layering holds for {len(project.kind)} targets in {len(project.owners)} folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
