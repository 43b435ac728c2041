#!/usr/bin/env python3
"""Fails when a view reads or writes files itself.

Views (src/ui, src/mainbox, src/card, src/rail and every views/ folder) show
snapshots and call actions; file work belongs to the workbench's commands,
which run it off the main thread. A view therefore includes nothing from
src/store/ nor the platform's file layers, uses no Qt or standard class
that reads or writes files (path arithmetic such as QDir::cleanPath is
fine), starts no background work (which is there to do file work), and
calls none of the file helpers that search/ keeps beside its pure text work
(importing images, reading image previews), nor hands a file to the
desktop. A line may say why it is no file work after all with a comment
that starts "no file work:" (a pure computation moved off the main
thread, say); the reason is then read by the reviewer instead.
Usage: check-views-touch-no-files.py SRC_DIR
"""

import pathlib
import re
import sys

VIEW_FOLDERS = ("ui", "mainbox", "card", "rail")
FORBIDDEN_INCLUDES = re.compile(
    r'#include\s+"(store/[^"]+|search/ImageImport\.h|'
    r'platform/(AtomicFile|Utf8File|FileBytes|FileCoordinator|CoordinatedFileAccess|BackgroundWork)\.h)"')
FORBIDDEN_NAMES = re.compile(
    r"\b(QFile|QSaveFile|QTemporaryFile|QLockFile|QDirIterator|QFileSystemWatcher|QDesktopServices|"
    r"std::(i|o)?fstream|fopen|runInBackground|QtConcurrent|"
    r"importImageIntoVault|vaultRootForCard|cardImagePreviews)\b")


def view_sources(src):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        if relative.parts[0] in VIEW_FOLDERS or "views" in relative.parts[:-1]:
            yield path, relative


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    for path, relative in view_sources(src):
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            code, _, comment = line.partition("//")
            if comment.strip().startswith("no file work:"):
                continue
            found = FORBIDDEN_INCLUDES.search(code) or FORBIDDEN_NAMES.search(code)
            if found:
                problems.append(f"{relative}:{number}: a view must not touch files ({found.group(0)})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
