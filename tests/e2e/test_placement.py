"""Placing an inbox card from the context rail of the real program: the
inbox card is selected through the Main Box, a suggested anchor is chosen in
the Anchor Finder, Under This is chosen and confirmed, and the card file is
renamed to its new address with the inbox file gone. With
SARVINEL_SCREENSHOT_DIR set, the window is saved there before the
placement."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import keep_screenshot, make_vault, placed_card, run_cases, type_query, wait_until, xwd_pixels  # noqa: E402

# The accent colour that fills the "Place as" button.
PLACE_BUTTON = (48, 140, 198)
# Offsets in the rail of a 1200 × 800 window (the size a first launch gets).
SUGGESTION_ROW = 113
UNDER_THIS_FROM_RIGHT = 268
UNDER_THIS_BELOW_TOP = 521


INBOX_CARD = (":ZETTEL:\n:type: inbox\n:id: 6A0C3C2E-5B1D-4F4E-9A53-2E1F0D6B7C11\n"
              ":created: 2026-12-14T09:30:00Z\n:END:\n\n# Spaced memory\n\n"
              "Memory fades without spaced review.\n")


def fill_in_rail(session, window, color, rail_left):
    """The centre of the pixels of exactly `color` right of `rail_left`:
    the selected Main Box row's edge is drawn in the same accent."""
    _, _, rows = xwd_pixels(session.window_dump(window))
    points = [(x, y) for y, row in enumerate(rows) for x in range(rail_left, len(row)) if row[x] == color]
    if not points:
        return None
    return sum(x for x, _ in points) // len(points), sum(y for _, y in points) // len(points)


def case_inbox_card_placed_under_a_suggested_anchor(app):
    vault = make_vault(app.tmp, {
        "cards/1--writing-habits.md": placed_card("1", "Writing habits", body="Write every day."),
        "cards/2--palaces.md": placed_card("2", "Palaces", body="Loci help memory."),
        "cards/20261214093000--spaced-memory.md": INBOX_CARD,
    }, name="Placing")
    session = app(vault=vault)
    window = session.wait_for_title("Placing")
    session.wait_for_state(focus="search", selection="")

    # The inbox card through the Main Box: the rail moves to the Nearby tab
    # and shows its placement.
    type_query(session, "spaced")
    session.key("Return")
    session.wait_for_state(selection="20261214093000")

    # The one suggestion (card 2 shares "memory") is the first row of the
    # Anchor Finder, below the tab strip and the mode control; choosing it
    # makes it the anchor, so Under This proposes 2a.
    width = session.window_width(window)
    rail_top = session.content_top(window)
    session.click(window, width - 170, rail_top + SUGGESTION_ROW)
    session.click(window, width - UNDER_THIS_FROM_RIGHT, rail_top + UNDER_THIS_BELOW_TOP)
    button = wait_until("the Place as button", lambda: fill_in_rail(session, window, PLACE_BUTTON, width - 340))
    keep_screenshot(session, window, "e2e-placement.png")
    session.click(window, *button)

    # The new card is selected at its address, and its file is renamed.
    session.wait_for_state(selection="2a")
    cards = os.path.join(vault, "cards")
    wait_until("the placed card file", lambda: "2a--spaced-memory.md" in os.listdir(cards))
    assert "20261214093000--spaced-memory.md" not in os.listdir(cards), os.listdir(cards)
    keep_screenshot(session, window, "e2e-placed.png")
    with open(os.path.join(cards, "2a--spaced-memory.md"), encoding="utf-8") as handle:
        text = handle.read()
    assert ":zettel-id: 2a" in text and "6A0C3C2E-5B1D-4F4E-9A53-2E1F0D6B7C11" in text, text


if __name__ == "__main__":
    run_cases(globals())
