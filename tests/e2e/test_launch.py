"""Launching the workbench: with and without --vault, the remembered vault,
the starter card of an empty vault, and folders that cannot be opened."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import FIRST_LOAD_TIMEOUT, list_files, make_vault, run_cases  # noqa: E402

PLACED_CARD = """:ZETTEL:
:id: 5B0C1E3A-0000-4000-8000-000000000001
:type: zettel
:zettel-id: 4a1
:title: Memory needs structure
:END:

# Memory needs structure
"""

NO_SELECTION = "focus=search\nselection=\nquery="


def case_without_vault(app):
    session = app()
    session.wait_for_title("Duduradiduza Vault")
    session.wait_for_state(focus="search", selection="", query="", window="active loaded")
    # Exact bytes: the three lines of the state, then what the window shows;
    # no final line feed.
    expected = NO_SELECTION + "\nwindow=active loaded\nrail=vault\nshown="
    assert session.state_text() == expected, repr(session.state_text())


def case_vault_from_command_line(app):
    vault = make_vault(app.tmp, {"cards/4a1--memory-needs-structure.md": PLACED_CARD}, name="Research")
    before = list_files(vault)
    session = app(vault=vault)
    session.wait_for_title("Research")
    session.wait_for_state(focus="search", selection="", query="")
    # Opening a vault writes nothing into it.
    assert list_files(vault) == before, list_files(vault)


def case_relative_vault_path(app):
    make_vault(app.tmp, {"cards/4a1--memory-needs-structure.md": PLACED_CARD}, name="Relative Box")
    session = app(vault="Relative Box")
    session.wait_for_title("Relative Box")


def case_remembered_vault(app):
    vault = make_vault(app.tmp, {"cards/4a1--memory-needs-structure.md": PLACED_CARD}, name="Remembered")
    app.remember_vault(vault)
    session = app()
    session.wait_for_title("Remembered")
    # "--vault" wins over the remembered folder.
    other = make_vault(app.tmp, {}, name="Launched")
    os.makedirs(os.path.join(other, "index"), exist_ok=True)
    second = app(vault=other)
    second.wait_for_title("Launched")


def case_starter_card_in_empty_vault(app):
    vault = make_vault(app.tmp, {}, name="Fresh")
    session = app(vault=vault)
    session.wait_for_title("Fresh")
    # The first load writes the starter inbox card and selects it: its
    # display id is the 14-digit time stamp that starts its file name.
    state = session.wait_for_state(selection=lambda s: len(s) == 14 and s.isdigit())
    cards = list_files(os.path.join(vault, "cards"))
    assert len(cards) == 1 and cards[0].startswith(state["selection"]), cards
    session.wait_for_ready(shown=state["selection"])
    assert session.state_text() == (f"focus=search\nselection={state['selection']}\nquery=\n"
                                    f"window=active loaded\nrail=vault\nshown={state['selection']}"), \
        session.state_text()


def case_folders_that_cannot_be_opened(app):
    place = os.path.join(app.tmp, "place")
    missing = os.path.join(place, "Missing")
    a_file = os.path.join(place, "Notes.txt")
    os.makedirs(place)
    with open(a_file, "w", encoding="utf-8") as handle:
        handle.write("not a vault\n")
    undecodable = make_vault(place, {"cards/1--broken.md": b"\xff\xfe\x00 not text"}, name="Undecodable")
    before = list_files(place)
    for folder, title in ((missing, "Missing"), (a_file, "Notes.txt"), (undecodable, "Undecodable")):
        session = app(vault=folder)
        session.wait_for_title(title)
        session.wait_for_state(focus="search", selection="", query="")
        # The window stays up; once it is gone, nothing was created or written.
        session.check_running()
        session.stop()
        assert list_files(place) == before, list_files(place)
        assert not os.path.exists(missing)


def many_cards(count):
    """A vault large enough that its load outlasts a short burst of typing."""
    body = "A line of text about memory, structure and the box. " * 20
    files = {}
    for number in range(1, count + 2):
        title = f"Card {number}" if number <= count else "Wombat burrows"
        files[f"cards/{number}--card-{number}.md"] = f""":ZETTEL:
:id: 5B0C1E3A-0000-4000-8000-{number:012d}
:type: zettel
:zettel-id: {number}
:title: {title}
:END:

# {title}

{body}
"""
    return files


def case_keys_typed_while_the_vault_loads(app):
    # The filter field appears only with the loaded list; what is typed as
    # soon as the window shows must not vanish. The window takes the
    # keyboard when it appears, not when the load ends: keys typed while it
    # loads reach it, and land in the filter, whole and in order. Typing on
    # after the list appears extends the text instead of replacing it.
    vault = make_vault(app.tmp, many_cards(20000), name="Large")
    session = app(vault=vault)
    session.wait_for_title("Large")
    session.wait_for_state(window="active loading")
    session.type("wom")
    session.wait_for_state(focus="search", query="wom", window="active loaded", timeout=FIRST_LOAD_TIMEOUT)
    session.type("bat")
    session.wait_for_state(focus="search", query="wombat")


if __name__ == "__main__":
    run_cases(globals())
