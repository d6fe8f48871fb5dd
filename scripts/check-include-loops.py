#!/usr/bin/python3
"""Fails when a folder of src/ includes a folder that includes it back (directly or through
others), printing the loop and the #include lines that make each step of it."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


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


def one_loop(edges, component):
    """A shortest loop through the component's first folder, as a list of folders."""
    members = set(component)
    start = component[0]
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


def main():
    edges = read_graph(os.path.normpath(ROOT))
    loops = strongly_connected(edges)
    if not loops:
        print(f"check-include-loops: {len(edges)} folders of src/, no folder includes one that includes it back")
        return 0
    for component in loops:
        print("folders that include each other: " + ", ".join(component), file=sys.stderr)
        loop = one_loop(edges, component)
        print("include loop between folders: " + " -> ".join(loop), file=sys.stderr)
        for here, there in zip(loop, loop[1:]):
            print(f"  {here} -> {there}: {edges[here][there]}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
