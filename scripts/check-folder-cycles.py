#!/usr/bin/env python3
"""Fails when a folder of src/ includes a folder above it, or folders include
each other in a cycle.

Every folder has a declared rank (RANKS, lowest first); a file may include
headers of its own rank and of the ranks below it, never of a rank above.
Folders of one rank may include each other, but not in a cycle. A views/
sub-folder is a folder of its own ("vault/views"), since views belong to the
UI layer and may include their folder's core files but not the other way
round; so is vault/health, the check that reads every kind of file of a
vault, board files included.

    python3 scripts/check-folder-cycles.py             check src/
    python3 scripts/check-folder-cycles.py --self-test  show that the check
                                                        catches an upward
                                                        include, a cycle and
                                                        an undeclared folder

Every offending include is printed, and the script exits with status 1.
"""
import os
import re
import sys
import tempfile
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# Lowest first: the core, then the workbench's commands, then the views of
# every window and the widgets they share, then the application.
RANKS = [
    ["platform"],
    ["model"],
    ["bibliography"],
    ["store"],
    ["search"],
    ["index"],
    ["vault"],
    ["assembly", "map", "export", "vault/health"],
    ["workbench"],
    ["mainbox", "card", "rail", "ui", "vault/views", "assembly/views", "map/views"],
    ["app"],
]

RANK_OF = {folder: rank for rank, folders in enumerate(RANKS) for folder in folders}


def folder_of(relative_path):
    parts = relative_path.split("/")
    if len(parts) < 2:
        return None  # a file directly in src/ (main.cpp) is no folder
    if "views" in parts[1:-1]:
        return parts[0] + "/views"
    if parts[0] == "vault" and parts[1] == "health" and len(parts) > 2:
        return "vault/health"
    return parts[0]


def include_graph(src):
    edges = defaultdict(lambda: defaultdict(list))
    folders = set()
    for directory, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            source = folder_of(os.path.relpath(path, src))
            if source is None:
                continue
            folders.add(source)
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
    return folders, edges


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


def problems(src):
    """The lines that describe every offence in src/, empty when there is none."""
    folders, edges = include_graph(src)
    lines = []
    for folder in sorted(folders - set(RANK_OF)):
        lines.append(f"Folder without a declared rank: {folder} (add it to RANKS)")
    for source, targets in sorted(edges.items()):
        for target, includes in sorted(targets.items()):
            if source in RANK_OF and target in RANK_OF and RANK_OF[target] > RANK_OF[source]:
                lines.append(f"Upward include: {source} (rank {RANK_OF[source]}) -> {target} (rank {RANK_OF[target]})")
                lines.extend(f"  {include}" for include in includes)
    nodes = folders | {t for targets in edges.values() for t in targets}
    for component in strongly_connected_components(nodes, edges):
        if len(component) < 2:
            continue
        lines.append("Folder cycle: " + " <-> ".join(component))
        members = set(component)
        for source in component:
            for target, includes in sorted(edges[source].items()):
                if target in members:
                    lines.extend(f"  {source} -> {target}: {include}" for include in includes)
    return lines


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def self_test():
    """Plants each kind of offence in a small tree and checks that it is found."""
    cases = {
        "clean": ({}, None),
        "upward include": ({"index/Low.cpp": '#include "app/Top.h"\n'}, "Upward include: index"),
        "view included by its core": ({"map/Core.cpp": '#include "map/views/View.h"\n'}, "Upward include: map"),
        "cycle within a rank": ({"mainbox/A.cpp": '#include "card/B.h"\n', "card/B.cpp": '#include "mainbox/A.h"\n'},
                                "Folder cycle: card <-> mainbox"),
        "undeclared folder": ({"newfolder/X.h": "#pragma once\n"}, "Folder without a declared rank: newfolder"),
    }
    base = {
        "app/Top.h": "#pragma once\n",
        "app/Top.cpp": '#include "app/Top.h"\n#include "workbench/Mid.h"\n',
        "workbench/Mid.h": '#pragma once\n#include "index/Low.h"\n',
        "index/Low.h": "#pragma once\n",
        "map/views/View.h": '#pragma once\n#include "map/Core.h"\n',
        "map/Core.h": "#pragma once\n",
        "mainbox/A.h": "#pragma once\n",
        "card/B.h": "#pragma once\n",
    }
    failures = 0
    for name, (planted, expected) in cases.items():
        with tempfile.TemporaryDirectory() as root:
            for relative, text in {**base, **planted}.items():
                write(os.path.join(root, relative), text)
            found = problems(root)
        if expected is None:
            ok = not found
        else:
            ok = any(line.startswith(expected) for line in found)
        print(f"{'ok  ' if ok else 'FAIL'} {name}")
        if not ok:
            failures += 1
            print("\n".join("     " + line for line in found) or "     (nothing found)")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = problems(os.path.join(root, "src"))
    if not found:
        print("Every src/ folder includes only its own rank and those below, with no cycle.")
        return 0
    print("\n".join(found))
    return 1


if __name__ == "__main__":
    sys.exit(main())
