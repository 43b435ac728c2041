#!/usr/bin/env python3
"""Fails when code outside src/platform/ makes threads or pools of its own.

Every thread of the program is started in src/platform/ and listed in
docs/threads.md: background work through runInBackground on the
background work pool, ordered work on a SerialLane, the parts of one load
through forEachIndexInParallel. Code elsewhere uses those; it names no
QtConcurrent, QThreadPool, std::thread, std::jthread or std::async. Qt's
global pool in particular is Qt's: the raster painter waits on it, so a
task of ours queued there stalls the window, and a main thread waiting on
it stalls everything. Comments may name them.

    python3 scripts/check-threads-in-platform.py [SRC_DIR]   check src/
    python3 scripts/check-threads-in-platform.py --self-test  show that the
                                                             check catches
                                                             each planted
                                                             offence
"""

import pathlib
import re
import sys

from source_check import main, run_planted_cases

ALLOWED_FOLDER = "platform"
FORBIDDEN = re.compile(r"\b(QtConcurrent\w*|QThreadPool|std::j?thread|std::async)\b|#\s*include\s*<(thread|future)>")


def code_of(line):
    """The line without a trailing // comment (enough for our sources)."""
    return line.partition("//")[0]


def problems(src):
    found_problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        if relative.parts[0] == ALLOWED_FOLDER:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            code = code_of(line)
            if code.lstrip().startswith(("*", "/*")):
                continue
            found = FORBIDDEN.search(code)
            if found:
                found_problems.append(
                    f"{relative}:{number}: threads and pools are made in platform/ only ({found.group(0)})")
    return found_problems


def self_test():
    """Plants each kind of offence in a small tree and checks that it is found."""
    cases = {
        "clean": ("auto *pool = m_lane.pool();\n// not QtConcurrent: a promise keeps the order\n", None),
        "blocking map on the global pool": ("QtConcurrent::blockingMap(starts, score);\n", "QtConcurrent"),
        "QtConcurrent include": ("#include <QtConcurrent/QtConcurrentMap>\n", "QtConcurrent"),
        "pool made by hand": ("QThreadPool m_pool;\n", "QThreadPool"),
        "thread of its own": ("std::thread([this] { run(); }).detach();\n", "std::thread"),
        "thread include": ("#include <thread>\n", "<thread>"),
        "async": ("auto done = std::async(std::launch::async, work);\n", "std::async"),
    }
    return run_planted_cases(cases, problems, offender="search/Planted.cpp", allowed="platform/Lane.cpp")


if __name__ == "__main__":
    sys.exit(main(problems, self_test))
