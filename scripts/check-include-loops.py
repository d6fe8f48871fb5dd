#!/usr/bin/python3
"""Fails when a folder of src/ includes a folder that includes it back (directly or through
others), or when a unit of src/ (a header and its .cpp, counted as one) includes a unit that
includes it back; prints the loop and the #include lines that make each step of it."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')
UNIT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".cpp", ".in")

# Unit loops known and kept for now, each as the exact set of units in it. A loop that is not
# listed fails, and so does a listed one that is gone or has grown: the list only shrinks.
KEPT_UNIT_LOOPS = {
    # The connection and its statements share one private implementation (the engine's
    # handles, the open statements a transaction's end releases, the input messages).
    frozenset({"db/Connection", "db/FbInternal", "db/InputMessage", "db/Query"}),
}


def unit_of(relative):
    """The unit a file belongs to: its path under src/ without the extensions."""
    for suffix in (".h.in", ".h", ".cpp", ".in"):
        if relative.endswith(suffix):
            return relative[: -len(suffix)]
    return relative


def read_graph(root):
    folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
    edges = {f: {} for f in folders}  # folder -> {included folder: first "file:line"}
    for folder in folders:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".in")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match or match.group(1) == folder or match.group(1) not in edges:
                            continue
                        where = f"{os.path.relpath(path, os.path.dirname(root))}:{number}"
                        edges[folder].setdefault(match.group(1), where)
    return edges


def read_unit_graph(root):
    files = []
    for base, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(SOURCES):
                files.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    units = {unit_of(f) for f in files}
    edges = {u: {} for u in sorted(units)}  # unit -> {included unit: first "file:line"}
    for relative in sorted(files):
        here = unit_of(relative)
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = UNIT_INCLUDE.match(line)
                if not match:
                    continue
                there = unit_of(match.group(1))
                if there == here or there not in edges:
                    continue
                edges[here].setdefault(there, f"src/{relative}:{number}")
    return edges


def strongly_connected(edges):
    """Tarjan's components, iteratively; returns the components of more than one folder."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in edges:
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def one_loop(edges, component, start=None):
    """A shortest loop through `start` (by default the component's first member), as a list."""
    members = set(component)
    start = start or component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(edges[node]):
            if child not in members:
                continue
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child not in previous:
                previous[child] = node
                queue.append(child)
    return component


def report(edges, loops, what, known=frozenset()):
    for component in loops:
        print(f"{what} that include each other: " + ", ".join(component), file=sys.stderr)
        # A kept loop that has grown is shown through one of its new members.
        loop = one_loop(edges, component, next((m for m in component if m not in known), None))
        print(f"include loop between {what}: " + " -> ".join(loop), file=sys.stderr)
        for here, there in zip(loop, loop[1:]):
            print(f"  {here} -> {there}: {edges[here][there]}", file=sys.stderr)


def main():
    root = os.path.normpath(ROOT)
    edges = read_graph(root)
    loops = strongly_connected(edges)
    unit_edges = read_unit_graph(root)
    unit_loops = strongly_connected(unit_edges)
    found = {frozenset(component) for component in unit_loops}
    new_unit_loops = [component for component in unit_loops if frozenset(component) not in KEPT_UNIT_LOOPS]
    gone = sorted(sorted(kept) for kept in KEPT_UNIT_LOOPS - found)
    if not loops and not new_unit_loops and not gone:
        print(f"check-include-loops: {len(edges)} folders of src/, no folder includes one that includes it back")
        print(f"check-include-loops: {len(unit_edges)} units of src/, no unit includes one that includes it back "
              f"but the kept loop(s):")
        for kept in sorted(sorted(k) for k in KEPT_UNIT_LOOPS):
            print("  kept: " + ", ".join(kept))
        return 0
    report(edges, loops, "folders")
    report(unit_edges, new_unit_loops, "units", frozenset().union(*KEPT_UNIT_LOOPS))
    for kept in gone:
        print("a kept unit loop is no longer there as listed, update KEPT_UNIT_LOOPS: " + ", ".join(kept),
              file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
