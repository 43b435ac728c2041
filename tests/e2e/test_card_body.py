"""Typing into a card body: the text reaches the card file after the
autosave pause, also when the application quits right after the last
keystroke, and when another program changed the card meanwhile (its
version is kept aside). The card is the starter inbox card of an empty vault, which the
first load selects."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import (  # noqa: E402
    DEFAULT_TIMEOUT, FIRST_LOAD_TIMEOUT, CaseFailure, make_vault, placed_card, run_cases, type_query, wait_until)


def open_starter_card(app, name):
    """Starts the application on an empty vault and puts the keyboard into
    the body of the starter card; returns the session and the card file."""
    vault = make_vault(app.tmp, {}, name=name)
    session = app(vault=vault)
    window = session.wait_for_title(name)
    # The starter card is written once the first load has ended.
    state = session.wait_for_state(selection=lambda s: len(s) == 14 and s.isdigit(), timeout=FIRST_LOAD_TIMEOUT)
    cards = os.path.join(vault, "cards")
    names = os.listdir(cards)
    assert len(names) == 1, names
    # The body fills the work surface: a click in the lower half of the
    # window lands in it, below the text.
    session.xdotool("windowactivate", "--sync", window, check=False)
    session.wait_for_ready(shown=state["selection"])
    session.xdotool("mousemove", "--window", window, "600", "650")
    session.xdotool("click", "1")
    session.wait_for_state(focus="body")
    session.key("ctrl+End")
    return session, os.path.join(cards, names[0])


def read(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def case_typed_text_is_saved_after_the_pause(app):
    session, card = open_starter_card(app, "Typing")
    # A pause after a blank: the store writes the body trimmed, and the
    # save coming back must not take the blank away under the caret.
    session.type(" Remembered ")
    wait_until("the typed text in the card file", lambda: read(card).endswith(" Remembered"))
    session.type("words")
    wait_until("the second text in the card file", lambda: read(card).endswith(" Remembered words"))


def case_typing_goes_on_after_the_first_save_gives_the_card_its_id(app):
    # A card file written by hand has no id in its drawer; its first save
    # writes one. The body must keep the keyboard across that save.
    vault = make_vault(app.tmp, {"cards/1--by-hand.md": placed_card("1", "By hand", body="Written by hand.")},
                       name="By hand")
    card = os.path.join(vault, "cards", "1--by-hand.md")
    session = app(vault=vault)
    session.wait_for_title("By hand")
    type_query(session, "By hand")
    session.key("Return")
    session.wait_for_state(selection="1")
    session.key("Tab")
    session.wait_for_state(focus="body")
    session.key("ctrl+End")
    session.type(" First")
    wait_until("the first save, with the card's new id",
               lambda: ":id: " in read(card) and read(card).endswith("hand. First"))
    session.type(" second")
    wait_until("the text typed after the first save", lambda: read(card).endswith("hand. First second"))
    session.wait_for_state(focus="body")


def case_quitting_right_after_typing_keeps_the_text(app):
    session, card = open_starter_card(app, "Quitting")
    session.type(" Last words")
    # Well within the autosave pause.
    session.process.send_signal(signal.SIGTERM)
    code = session.process.wait(timeout=DEFAULT_TIMEOUT)
    if code != 0:
        raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
    assert "Last words" in read(card), read(card)


def select_long_log(app, name):
    """Starts the application on a vault whose one card has a body of
    megabytes, which goes into the editor over several turns, and selects
    that card; returns the session and the card file."""
    body = "A line of a long body pasted from a log.\n" * 150000 + "Last line."
    vault = make_vault(app.tmp, {"cards/1--long-log.md": placed_card("1", "Long log", body=body)}, name=name)
    session = app(vault=vault)
    session.wait_for_title(name)
    type_query(session, "Long log")
    session.key("Return")
    session.wait_for_state(selection="1")
    return session, os.path.join(vault, "cards", "1--long-log.md")


def quit_and_read(session, card):
    session.process.send_signal(signal.SIGTERM)
    # Writing megabytes of body before the exit takes minutes of a loaded
    # machine's time in a debug build.
    code = session.process.wait(timeout=FIRST_LOAD_TIMEOUT)
    if code != 0:
        raise CaseFailure(f"the application ended with code {code}:\n{session.output()}")
    text = read(card)
    assert text.count("A line of a long body") == 150000
    return text


def case_quitting_while_a_long_body_goes_in_keeps_the_text(app):
    # Keys typed while the body goes in wait for it, and a quit right after
    # them saves them.
    session, card = select_long_log(app, "Long")
    session.key("Tab")
    session.wait_for_state(focus="body")
    session.key("ctrl+End")
    session.type(" Typed at once")
    text = quit_and_read(session, card)
    assert text.rstrip().endswith("Last line. Typed at once"), text[-200:]


def case_keys_typed_ahead_into_a_long_body_are_kept(app):
    # The keys after the one that enters the body reach the window before
    # it has shown the body taking the keyboard: they belong to the body
    # all the same, in their order.
    session, card = select_long_log(app, "Ahead")
    session.xdotool("key", "--clearmodifiers", "--delay", "0", "Tab", "ctrl+Home", "T", "y", "p", "e", "d", "space")
    # The keys are saved once the body is in and the autosave has written
    # megabytes: on a loaded machine a debug build takes as long for that
    # as for a first load (a sanitized build was seen to take over a minute).
    wait_until("the typed keys in the card file", lambda: "# Long log\n\nTyped A line" in read(card),
               FIRST_LOAD_TIMEOUT)
    text = quit_and_read(session, card)
    assert text.rstrip().endswith("Last line."), text[-200:]


def case_typing_while_another_program_changes_the_card(app):
    session, card = open_starter_card(app, "Conflict")
    session.type(" Mine")
    # Another program rewrites the card before the autosave: the typed text
    # wins, and the other version is copied aside, not lost.
    theirs = read(card).replace("This is an inbox card.", "Their edit.")
    with open(card, "w", encoding="utf-8") as handle:
        handle.write(theirs)
    wait_until("the typed text in the card file", lambda: " Mine" in read(card))
    conflicts = os.path.join(os.path.dirname(os.path.dirname(card)), ".duduradiduza", "conflicts")

    def kept():
        if not os.path.isdir(conflicts):
            return None
        return [name for name in os.listdir(conflicts) if "Their edit." in read(os.path.join(conflicts, name))]

    wait_until("the other program's version kept aside", kept)
    session.check_running()


if __name__ == "__main__":
    run_cases(globals())
