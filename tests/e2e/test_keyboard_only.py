"""The real program driven by the keyboard alone, without a single click:
the help window opens with F1 and closes with Escape; a selected card's text
becomes an Index term through the Card menu's mnemonics; a literature note is
made from the Bib tab reached by Tab; a card link is opened from the
metadata drawer reached by Tab; an inbox card is placed from the context
rail reached by Tab. Each case waits for a state before it types,
never on a bare sleep."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import (FOCUSED_FIELD_BORDER, CaseFailure, keep_screenshot, list_files, literature_notes,  # noqa: E402
                     make_vault, placed_card, run_cases, type_query, wait_until)


def open_card_text(session, query, selection):
    """Selects the card found by `query` and puts the keyboard into its
    text: Return selects the top result, Tab enters its text."""
    type_query(session, query)
    session.key("Return")
    session.wait_for_state(selection=selection)
    session.key("Tab")
    session.wait_for_state(focus="body")


def case_help_closes_with_escape(app):
    vault = make_vault(app.tmp, {"cards/1--one.md": placed_card("1", "One")}, name="Keys")
    session = app(vault=vault)
    session.wait_for_title("Keys")
    # Once the query arrived, the window has the keyboard.
    type_query(session, "one")
    session.key("F1")
    session.wait_for_title("Sarvinel Help")
    session.key("Escape")
    wait_until("the help window to close", lambda: "Sarvinel Help" not in session.window_titles())


def index_files(vault):
    return [name for name in list_files(vault) if name.startswith("index/") and name.endswith(".md")]


def case_selected_text_becomes_an_index_term(app):
    vault = make_vault(app.tmp, {
        "cards/1--alpha.md": placed_card("1", "Alpha"),
        "cards/3--beta.md": placed_card("3", "Beta", body="Stoic virtue"),
    }, name="Terms")
    session = app(vault=vault)
    window = session.wait_for_title("Terms")
    open_card_text(session, "beta", "3")
    # The body's last line holds the words: select it, then Card > Use
    # Selection as Index Term by its mnemonics. The term field of the Index
    # tab takes the words and the focus once the tab is laid out; Return
    # asks the Index, and Return again takes the dialog's "Create and Add"
    # once the dialog is there. The field lies 12 points above the window's
    # bottom edge, left of the "Add" and clear buttons.
    session.key("ctrl+End", "shift+Home")
    session.key("alt+c")
    session.key("t")
    session.wait_for_ready(rail="index")
    _, _, width, height = session.window_geometry(window)
    wait_until("the term field with the keyboard", lambda: session.field_border(
        window, width - 190, range(height - 46, height - 26)) == FOCUSED_FIELD_BORDER)
    before = set(session.window_ids())
    session.key("Return")
    wait_until("the Index's question", lambda: set(session.window_ids()) - before)
    session.key("Return")
    files = wait_until("an Index file", lambda: index_files(vault))
    if len(files) != 1:
        raise CaseFailure(f"expected one Index file, found {files}")
    with open(os.path.join(vault, files[0]), encoding="utf-8") as handle:
        text = handle.read()
    if "# Stoic virtue\n" not in text or "[[3 | Beta]]" not in text:
        raise CaseFailure(f"unexpected Index file {files[0]}:\n{text}")


BIBLIOGRAPHY = """@book{Holloway2005,
  editor = {Beaumont, Claire},
  title  = {Notes on Keeping a Box of Cards},
  year   = {2005}
}
"""

# Tab stops from the first control after a placed card's text (its Under
# This button) to the rail's shown tab: Beside This, the card's scrolled
# area, its metadata drawer and the five tabs of the rail's strip.
CARD_TO_RAIL_TAB = 1 + 1 + 1 + 5 + 1


def case_literature_note_from_the_bib_tab(app):
    vault = make_vault(app.tmp, {
        "cards/1--spacing.md": placed_card("1", "Spacing", body="Cards."),
        "bibliography/bibliography.bib": BIBLIOGRAPHY,
    }, name="Sources")
    session = app(vault=vault)
    session.wait_for_title("Sources")
    # Ctrl+5 shows the Bib tab and leaves the keyboard where it was; Ctrl+Tab
    # leaves the card's text, and Tab goes on to the tab's search field.
    type_query(session, "spacing")
    session.key("Return")
    session.wait_for_state(selection="1")
    session.key("ctrl+5")
    session.key("Tab")
    session.wait_for_state(focus="body")
    session.key("ctrl+Tab")
    session.key(*["Tab"] * CARD_TO_RAIL_TAB)
    session.type("holloway2005")
    # The exact key opens the source's detail. The row (its text, then its
    # two buttons) follows the field: Space on the second button opens its
    # menu, whose second item is "Create Literature Note".
    session.key("Tab", "Tab", "Tab", "space")
    session.key("Down", "Down", "Return")
    session.wait_for_state(selection="Holloway2005")
    notes = wait_until("a literature note file", lambda: literature_notes(vault))
    if len(notes) != 1:
        raise CaseFailure(f"expected one literature note, found {notes}")


# Tab stops from the first control after a placed card's text (its Under
# This button) to its metadata drawer's toggle: Beside This and the card's
# scrolled area.
CARD_TO_DRAWER_TOGGLE = 1 + 1 + 1


def case_card_link_opened_from_the_metadata_drawer(app):
    vault = make_vault(app.tmp, {
        "cards/1--rope.md": placed_card("1", "Rope", body="Knots hold a rope: [[2]]."),
        "cards/2--knot.md": placed_card("2", "Knot", body="A knot."),
    }, name="Drawer")
    session = app(vault=vault)
    window = session.wait_for_title("Drawer")
    open_card_text(session, "rope", "1")
    # Space opens the drawer; the chip of the body's one card link is the
    # stop after the toggle, and Return on it opens the linked card.
    session.key("ctrl+Tab")
    session.key(*["Tab"] * CARD_TO_DRAWER_TOGGLE)
    session.key("space")
    session.key("Tab")
    keep_screenshot(session, window, "e2e-keyboard-drawer-link.png")
    session.key("Return")
    session.wait_for_state(selection="2")


INBOX_CARD = (":ZETTEL:\n:type: inbox\n:id: 6A0C3C2E-5B1D-4F4E-9A53-2E1F0D6B7C11\n"
              ":created: 2026-12-14T09:30:00Z\n:END:\n\n# Spaced memory\n\n"
              "Memory fades without spaced review.\n")

# Tab stops from the first control after an inbox card's text (its delete
# button) to the Anchor Finder's list: the card's metadata drawer, the five
# tabs of the rail's strip and the finder's three modes.
INBOX_TEXT_TO_ANCHORS = 1 + 5 + 3


def case_inbox_card_placed_without_a_click(app):
    vault = make_vault(app.tmp, {
        "cards/1--writing-habits.md": placed_card("1", "Writing habits", body="Write every day."),
        "cards/2--palaces.md": placed_card("2", "Palaces", body="Loci help memory."),
        "cards/20261214093000--spaced-memory.md": INBOX_CARD,
    }, name="Placing")
    session = app(vault=vault)
    session.wait_for_title("Placing")
    # The inbox card's rail shows its placement on the Nearby tab.
    open_card_text(session, "spaced", "20261214093000")
    session.key("ctrl+Tab")
    session.key(*["Tab"] * INBOX_TEXT_TO_ANCHORS)
    # The one suggestion (card 2 shares "memory") is the list's first row:
    # Return makes it the anchor. Under This follows the anchor's
    # neighbourhood; Space chooses it, and Space on "Place as 2a" (after
    # Beside This) places.
    session.key("Return")
    session.key("Tab", "Tab", "space")
    session.key("Tab", "Tab", "space")
    keep_screenshot(session, session.wait_for_title("Placing"), "e2e-keyboard-placement.png")
    session.wait_for_state(selection="2a")
    cards = os.path.join(vault, "cards")
    wait_until("the placed card file", lambda: "2a--spaced-memory.md" in os.listdir(cards))


if __name__ == "__main__":
    run_cases(globals())
