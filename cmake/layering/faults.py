"""The faults of folders, of links, and of includes round a cycle."""

from .build import reach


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
    links = {name: sorted(build.links[name]) for name in build.kind}
    for ring in rings(links):
        yield f"{build.site(ring[0], ring[1])}: links go round in a cycle: {' -> '.join(ring)}"
    for ring in rings({user: sorted(owner for other, owner in crossings if other == user) for user, _ in crossings}):
        # Includes that follow links round a cycle are that cycle's fault, told above.
        if not all(other in reach(links, name) for name in ring for other in ring):
            steps = "; ".join(crossings[ring[at], ring[at + 1]] for at in range(len(ring) - 1))
            yield f"{build.folder[ring[0]] or '.'}/: includes go round in a cycle: {' -> '.join(ring)} ({steps})"
