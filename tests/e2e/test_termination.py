"""Ending the application by signal: the event loop quits in order and the
process ends with code 0, leaving the vault's files whole."""

import hashlib
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import DEFAULT_TIMEOUT, CaseFailure, list_files, make_vault, run_cases  # noqa: E402
from test_card_body import open_starter_card  # noqa: E402

PLACED_CARD = """:ZETTEL:
:id: 5B0C1E3A-0000-4000-8000-000000000001
:type: zettel
:zettel-id: 4a1
:title: Memory needs structure
:END:

# Memory needs structure
"""


def file_digests(folder):
    """Every file below `folder` with a digest of its bytes."""
    digests = {}
    for relative in list_files(folder):
        with open(os.path.join(folder, relative), "rb") as handle:
            digests[relative] = hashlib.sha256(handle.read()).hexdigest()
    return digests


def many_placed_cards(count):
    """`count` placed cards, each with its id, so loading them writes nothing."""
    files = {}
    for number in range(1, count + 1):
        files[f"cards/{number}--card-{number}.md"] = (
            f":ZETTEL:\n:id: 5B0C1E3A-0000-4000-8000-{number:012d}\n:type: zettel\n"
            f":zettel-id: {number}\n:title: Card {number}\n:END:\n\n# Card {number}\n\nSee [[{number + 1}]].\n")
    return files


def quit_by_signal(app, vault, title):
    """Starts the application on `vault`, sends SIGTERM once its window is
    shown, and checks that it ended with code 0 and left every file whole."""
    before = file_digests(vault)
    session = app(vault=vault)
    session.wait_for_title(title)
    session.process.send_signal(signal.SIGTERM)
    code = session.process.wait(timeout=DEFAULT_TIMEOUT)
    if code != 0:
        raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
    after = file_digests(vault)
    assert after == before, sorted(set(after.items()) ^ set(before.items()))


def case_termination_signal_quits_in_order(app):
    vault = make_vault(app.tmp, {"cards/4a1--memory-needs-structure.md": PLACED_CARD}, name="Signals")
    quit_by_signal(app, vault, "Signals")


def case_termination_signal_while_the_vault_still_loads(app):
    # The window shows before its vault is loaded: the signal lands while the
    # load still reads files on background threads.
    vault = make_vault(app.tmp, many_placed_cards(20000), name="Loading")
    quit_by_signal(app, vault, "Loading")


def case_keys_queued_before_the_signal_are_saved(app):
    # Keys that reached the display server before the signal but that the
    # application has not read yet are part of the text the quit saves. The
    # application is stopped while the keys are typed, so that they are
    # surely still queued, unread, when it goes on and finds the signal:
    # xdotool returns once the server has them (it closes its connection,
    # which waits for the server), and the server hands them on to the
    # application's connection in that order.
    session, card = open_starter_card(app, "Queued")
    session.process.send_signal(signal.SIGSTOP)
    try:
        session.type(" Queued words")
        session.process.send_signal(signal.SIGTERM)
    finally:
        session.process.send_signal(signal.SIGCONT)
    code = session.process.wait(timeout=DEFAULT_TIMEOUT)
    if code != 0:
        raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
    with open(card, encoding="utf-8") as handle:
        text = handle.read()
    assert text.rstrip().endswith("Queued words"), text


if __name__ == "__main__":
    run_cases(globals())
