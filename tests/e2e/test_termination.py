"""Ending the application by signal: the event loop quits in order and the
process ends with code 0, leaving the vault's files whole."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, list_files, make_vault, run_cases  # noqa: E402

PLACED_CARD = """:ZETTEL:
:id: 5B0C1E3A-0000-4000-8000-000000000001
:type: zettel
:zettel-id: 4a1
:title: Memory needs structure
:END:

# Memory needs structure
"""


def case_termination_signal_quits_in_order(app):
    vault = make_vault(app.tmp, {"cards/4a1--memory-needs-structure.md": PLACED_CARD}, name="Signals")
    before = list_files(vault)
    session = app(vault=vault)
    session.wait_for_title("Signals")
    session.process.send_signal(signal.SIGTERM)
    code = session.process.wait(timeout=10)
    if code != 0:
        raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
    assert list_files(vault) == before, list_files(vault)


if __name__ == "__main__":
    run_cases(globals())
