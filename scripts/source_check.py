"""What the source checks share: the self-test over planted lines and the
command line that runs a check over src/ or its self-test."""

import pathlib
import sys
import tempfile


def run_planted_cases(cases, problems, offender, allowed):
    """Plants each case's line in `offender` and in `allowed` (paths relative
    to a scratch src/), runs `problems` and checks that exactly the
    offender's line is found, naming the expected text (or nothing, for a
    case whose expectation is None). Returns the process's exit code."""
    failures = 0
    for name, (line, expected) in cases.items():
        with tempfile.TemporaryDirectory() as root:
            for relative in (offender, allowed):
                planted = pathlib.Path(root, relative)
                planted.parent.mkdir(parents=True)
                planted.write_text(line, encoding="utf-8")
            found = problems(pathlib.Path(root))
        if expected is None:
            ok = not found
        else:
            ok = len(found) == 1 and found[0].startswith(f"{offender}:1:") and expected in found[0]
        print(f"{'ok  ' if ok else 'FAIL'} {name}")
        if not ok:
            failures += 1
            print("\n".join("     " + problem for problem in found) or "     (nothing found)")
    return 1 if failures else 0


def main(problems, self_test):
    """Runs the check over the folder given (src/ by default), or its
    self-test with --self-test; prints each problem found."""
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    found = problems(src)
    for problem in found:
        print(problem)
    return 1 if found else 0
