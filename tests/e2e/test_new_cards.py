"""New cards in the real window: an inbox card from a search that finds
nothing, Under This and Beside This from a selected card, an inbox card from
the clipboard, and the alert of a clipboard without text."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import list_files, make_vault, run_cases, wait_until  # noqa: E402
from test_keys import CARDS, placed_card, type_query  # noqa: E402


def new_files(vault, before):
    return [name for name in list_files(vault) if name not in before and name.startswith("cards/")]


def read(vault, relative):
    with open(os.path.join(vault, relative), encoding="utf-8") as handle:
        return handle.read()


def wait_for_new_card(vault, before):
    return wait_until("a new card file", lambda: new_files(vault, before))[0]


def case_inbox_card_from_a_search_without_results(app):
    vault = make_vault(app.tmp, CARDS, name="Box")
    session = app(vault=vault)
    session.wait_for_title("Box")
    before = list_files(vault)
    type_query(session, "first idea")
    session.key("Return")
    created = wait_for_new_card(vault, before)
    text = read(vault, created)
    assert ":type: inbox" in text and "# First idea" in text, text
    # The query is emptied and the new card's body has the keyboard.
    session.wait_for_state(focus="body", query="", selection=lambda s: s and os.path.basename(created).startswith(s))


def case_under_this_and_beside_this(app):
    cards = dict(CARDS)
    cards["cards/3a--lamp.md"] = placed_card(4, "3a", "Lamp")
    vault = make_vault(app.tmp, cards, name="Box")
    session = app(vault=vault)
    session.wait_for_title("Box")
    type_query(session, "lamp")
    session.key("Return")
    session.wait_for_state(focus="resultList", selection="3a")

    session.key("ctrl+Return")
    session.wait_for_state(selection="3a1", focus="title", query="")
    assert os.path.exists(os.path.join(vault, "cards/3a1--untitled-card.md"))
    # Beside the new card: the next free address on its level.
    session.key("ctrl+shift+Return")
    session.wait_for_state(selection="3a2", focus="title")
    text = read(vault, "cards/3a2--untitled-card.md")
    assert text.startswith(":ZETTEL:\n:id: ") and ":zettel-id: 3a2\n:title: Untitled card\n" in text, text
    assert text.endswith(":END:\n\n# Untitled card\n\n"), text


def put_on_clipboard(session, text):
    """Owns the clipboard of the case's display with `text`; xclip stays in
    the background serving it until the display goes."""
    process = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=session.case.environment())
    process.stdin.write(text.encode("utf-8"))
    process.stdin.close()
    session.case.clipboard_owner = process
    wait_until("the clipboard text", lambda: subprocess.run(
        ["xclip", "-selection", "clipboard", "-o"], capture_output=True, env=session.case.environment()).stdout
        == text.encode("utf-8"), timeout=5)


def case_inbox_card_from_the_clipboard(app):
    vault = make_vault(app.tmp, CARDS, name="Box")
    session = app(vault=vault)
    session.wait_for_title("Box")
    put_on_clipboard(session, "\n## Heading\nThe body line.\n")
    before = list_files(vault)
    session.key("ctrl+shift+v")
    created = wait_for_new_card(vault, before)
    text = read(vault, created)
    assert ":title: Heading\n" in text and text.endswith("## Heading\nThe body line."), text
    session.wait_for_state(focus="body", query="")


def case_clipboard_without_text_shows_an_alert(app):
    vault = make_vault(app.tmp, CARDS, name="Box")
    session = app(vault=vault)
    window = session.wait_for_title("Box")
    put_on_clipboard(session, " \n\t\n")
    before = list_files(vault)
    session.key("ctrl+shift+v")
    alert = session.wait_for_title("Card Error")
    session.screenshot(os.path.join(app.tmp, "clipboard-alert.png"), alert)
    # Return is the alert's one button, once the alert has the keyboard.
    session.wait_for_keyboard(alert)
    session.key("Return")
    wait_until("the alert to close", lambda: "Card Error" not in session.window_titles())
    assert list_files(vault) == before
    assert session.xdotool("getwindowname", window) == "Box"


if __name__ == "__main__":
    run_cases(globals())
