"""The Index tab of the real program: the selected card is filed under a new
term typed into the tab's footer, through the Add to Index dialog, and the
term's Index file is written into the vault's "index" folder. With
SARVINEL_SCREENSHOT_DIR set, the window is saved there after the term was
added."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import (CaseFailure, keep_screenshot, list_files, make_vault, placed_card, run_cases,  # noqa: E402
                     type_query, wait_until)

CARDS = {
    "cards/1--alpha-one.md": placed_card("1", "Alpha one"),
    "cards/3--beta-three.md": placed_card("3", "Beta three"),
}


def window_height(session, window):
    geometry = session.xdotool("getwindowgeometry", "--shell", window)
    return int(dict(line.split("=") for line in geometry.splitlines())["HEIGHT"])


def index_files(vault):
    return [name for name in list_files(vault) if name.startswith("index/") and name.endswith(".md")]


def case_add_selected_card_to_a_new_term(app):
    vault = make_vault(app.tmp, CARDS, name="Terms")
    session = app(vault=vault)
    window = session.wait_for_title("Terms")
    type_query(session, "beta")
    session.key("Return")
    session.wait_for_state(focus="resultList", selection="3")

    # Ctrl+2 shows the Index tab. The footer of the selected card stands at
    # the foot of the rail: its term field lies 12 points above the window's
    # bottom edge, left of the "Add" and clear buttons.
    session.key("ctrl+2")
    session.content_top(window)
    width = session.window_width(window)
    height = window_height(session, window)
    # Keys typed while the Main Box has the focus would reach the card's
    # body (Return opens it), so nothing is typed until the field has it.
    session.wait_for_ready(rail="index", shown="3")
    session.click_into_field(window, width - 190, height - 26, range(height - 46, height - 26))
    session.key("ctrl+a")
    session.type("Stoic  virtue ")
    # Return asks the Index first: the dialog offers "Create and Add" as
    # its default button, and Return again takes it once it is shown.
    before = set(session.window_ids())
    session.key("Return")
    wait_until("the Index's question", lambda: set(session.window_ids()) - before)
    session.key("Return")
    wait_until("an Index file", lambda: index_files(vault))
    files = index_files(vault)
    if len(files) != 1:
        raise CaseFailure(f"expected one Index file, found {files}")
    with open(os.path.join(vault, files[0]), encoding="utf-8") as handle:
        text = handle.read()
    # The term as typed with its white space collapsed, and the card's link.
    if "# Stoic virtue\n" not in text or "[[3 | Beta three]]" not in text:
        raise CaseFailure(f"unexpected Index file {files[0]}:\n{text}")
    # The card stays selected and its file untouched.
    session.wait_for_state(selection="3")
    with open(os.path.join(vault, "cards/3--beta-three.md"), encoding="utf-8") as handle:
        if handle.read() != CARDS["cards/3--beta-three.md"]:
            raise CaseFailure("the selected card was changed")
    keep_screenshot(session, window, "e2e-index-added.png")


if __name__ == "__main__":
    run_cases(globals())
