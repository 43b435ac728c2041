#!/usr/bin/env python3
"""Fails when a view reads or writes files itself, or makes what does.

Views (src/ui, src/mainbox, src/card, src/rail and every views/ folder) show
snapshots and call actions; file work belongs to the workbench's commands,
which run it off the main thread. A view therefore includes nothing from
src/store/ nor the platform's file layers, uses no Qt or standard class
that reads or writes files (path arithmetic such as QDir::cleanPath is
fine), starts no background work (which is there to do file work), and
calls none of the file helpers that search/ keeps beside its pure text work
(importing images, reading image previews), nor hands a file to the
desktop.

Nor does a view make the things that do that work for it: the commands, the
file panels, the openers that hand files to the desktop, and the user
settings (QSettings, QFileDialog, the remembered vault, and any class of
ours whose name ends in Commands, Panels or Opener). They are built in app/ or workbench/ and
handed in, so that a test hands in its own and a view never reaches a file
by way of a default.

A line may say why it is no file work after all with a comment that starts
"no file work:" (a pure computation moved off the main thread, say); the
reason is then read by the reviewer instead.

    python3 scripts/check-views-touch-no-files.py [SRC_DIR]   check src/
    python3 scripts/check-views-touch-no-files.py --self-test  show that the
                                                              check catches
                                                              each planted
                                                              offence
"""

import pathlib
import re
import sys

from source_check import main, run_planted_cases

VIEW_FOLDERS = ("ui", "mainbox", "card", "rail")
FORBIDDEN_INCLUDES = re.compile(
    r'#include\s+"(store/[^"]+|search/ImageImport\.h|'
    r'platform/(FileReplacement|Utf8File|FileBytes|FileCoordinator|CoordinatedFileAccess|BackgroundWork)\.h)"')
FORBIDDEN_NAMES = re.compile(
    r"\b(QFile|QSaveFile|QTemporaryFile|QLockFile|QDirIterator|QFileSystemWatcher|QDesktopServices|"
    r"QSettings|QFileDialog|rememberVaultFolder|restoreRememberedVault|"
    r"std::(i|o)?fstream|fopen|runInBackground|QtConcurrent|"
    r"importImageIntoVault|vaultRootForCard|cardImagePreviews)\b")
# Our commands, panels and openers, by the end of their class names.
MADE_HERE = r"[A-Z]\w*(?:Commands|Panels|Opener)"
FORBIDDEN_CONSTRUCTIONS = re.compile(
    # new X, make_unique<X>, make_shared<X>
    rf"(?:\bnew\s+|\bmake_(?:unique|shared)\s*<\s*)(?:\w+::)*({MADE_HERE})\b"
    # X(...), X{...}, X name(...), X name{...}, X name; X name = ...
    rf"|(?<![\w:&*<])({MADE_HERE})\s*(?:\w+\s*)?(?:[({{;=])")


def view_sources(src):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        if relative.parts[0] in VIEW_FOLDERS or "views" in relative.parts[:-1]:
            yield path, relative


def declares_class(code, name):
    """True for `class Name;`, `class Name {` and `class Name final : …`."""
    return re.search(rf"\b(?:class|struct)\s+{name}\b", code) is not None


def problems(src):
    found_problems = []
    for path, relative in view_sources(src):
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            code, _, comment = line.partition("//")
            if comment.strip().startswith("no file work:"):
                continue
            found = FORBIDDEN_INCLUDES.search(code) or FORBIDDEN_NAMES.search(code)
            if found:
                found_problems.append(f"{relative}:{number}: a view must not touch files ({found.group(0)})")
                continue
            made = FORBIDDEN_CONSTRUCTIONS.search(code)
            if made:
                name = made.group(1) or made.group(2)
                if not declares_class(code, name):
                    found_problems.append(
                        f"{relative}:{number}: a view must not make {name}: build it in app/ or workbench/ "
                        "and hand it in")
    return found_problems


def self_test():
    """Plants each kind of offence in a small view and checks that it is found."""
    cases = {
        "clean view": ('void View::open() { m_commands.run(); }\nclass WritingAssemblyExportCommands;\n'
                       "WritingAssemblyPanels &m_panels;\nstd::unique_ptr<WritingAssemblyPanels> m_owned;\n"
                       "connect(m_commands, &WritingAssemblyExportCommands::changed, this, f);\n", None),
        "file read": ('QFile file(path);\n', "QFile"),
        "store include": ('#include "store/CardFiles.h"\n', "store/CardFiles.h"),
        "settings read": ('const bool shown = QSettings().value(key).toBool();\n', "QSettings"),
        "file dialog": ('QFileDialog dialog(this);\n', "QFileDialog"),
        "remembered vault written": ('    rememberVaultFolder(*folder);\n', "rememberVaultFolder"),
        "desktop hand-off": ('QDesktopServices::openUrl(url);\n', "QDesktopServices"),
        "command made with new": ('m_export = new WritingAssemblyExportCommands(session, panels, this);\n',
                                  "WritingAssemblyExportCommands"),
        "panels made as a default": ('m_panels(panels ? std::move(panels) : '
                                     'std::make_unique<FileDialogWritingAssemblyPanels>())\n',
                                     "FileDialogWritingAssemblyPanels"),
        "opener made as a temporary": ('m_reveal([](const QString &p) { DesktopSystemOpener().reveal(p); })\n',
                                       "DesktopSystemOpener"),
        "opener held by value": ('    DesktopSystemOpener m_opener;\n', "DesktopSystemOpener"),
        "excused line": ('runInBackground(this, work); // no file work: pure layout off the main thread\n', None),
    }
    return run_planted_cases(cases, problems, offender="map/views/View.cpp", allowed="workbench/Commands.cpp")


if __name__ == "__main__":
    sys.exit(main(problems, self_test))
