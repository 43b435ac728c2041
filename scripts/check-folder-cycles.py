#!/usr/bin/env python3
"""Fails when the include graph between the folders of src/ has a cycle.

Each top-level folder of src/ is one node; a views/ sub-folder is a node of
its own ("vault/views"), since views belong to the UI layer and may include
their folder's core files but not the other way round. An edge A -> B means
a file in A includes a header of B. Any cycle is printed with the includes
that make it, and the script exits with status 1.
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def folder_of(relative_path):
    parts = relative_path.split("/")
    if len(parts) < 2:
        return None  # a file directly in src/ (main.cpp) is no folder
    if "views" in parts[1:-1]:
        return parts[0] + "/views"
    return parts[0]


def include_graph(src):
    edges = defaultdict(lambda: defaultdict(list))
    for directory, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            source = folder_of(os.path.relpath(path, src))
            if source is None:
                continue
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            for included in INCLUDE.findall(text):
                # Own headers are included by their path below src/; anything
                # else in quotes (a bare name, a generated file) stays inside
                # its folder.
                if not os.path.exists(os.path.join(src, included)):
                    continue
                target = folder_of(included)
                if target is not None and target != source:
                    edges[source][target].append(f"{os.path.relpath(path, src)} -> {included}")
    return edges


def strongly_connected_components(nodes, edges):
    index_of, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index_of[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for successor in edges.get(node, {}):
            if successor not in index_of:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index_of[successor])
        if low[node] == index_of[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            components.append(sorted(component))

    for node in sorted(nodes):
        if node not in index_of:
            visit(node)
    return components


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(root, "src")
    edges = include_graph(src)
    nodes = set(edges) | {t for targets in edges.values() for t in targets}
    cycles = [c for c in strongly_connected_components(nodes, edges) if len(c) > 1]
    if not cycles:
        print("Include graph between src/ folders has no cycle.")
        return 0
    for component in cycles:
        print("Folder cycle: " + " <-> ".join(component))
        members = set(component)
        for source in component:
            for target, includes in sorted(edges[source].items()):
                if target in members:
                    for include in includes[:5]:
                        print(f"  {source} -> {target}: {include}")
                    if len(includes) > 5:
                        print(f"  ... and {len(includes) - 5} more")
    return 1


if __name__ == "__main__":
    sys.exit(main())
