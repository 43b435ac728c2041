"""The Vault Map by keyboard in the real program: Tab reaches the map, the
arrow keys walk the tree of cards and Return opens the focused card in the
workbench, as the toolbar's Open Card does."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import make_vault, placed_card, run_cases  # noqa: E402
from test_board_by_keyboard import LIGHT_RING, tab_to, take_keyboard  # noqa: E402


def case_arrow_keys_walk_the_map_and_return_opens_the_card(app):
    vault = make_vault(app.tmp, {
        "cards/1--one.md": placed_card("1", "One"),
        "cards/1a--two.md": placed_card("1a", "Two"),
        "cards/2--three.md": placed_card("2", "Three"),
    }, name="Research")
    session = app(vault=vault)
    session.wait_for_title("Research")
    session.wait_for_ready(focus="search")
    session.key("ctrl+7")
    window = session.wait_for_title("Vault Map")
    take_keyboard(session, window)
    width = session.window_width(window)
    # The map's ring is as tall as the map; the toolbar's are a line high.
    tab_to(session, window, LIGHT_RING, range(0, width, 3), lambda box: box[3] - box[1] > 300, "the map")

    # From the origin: its first child 1, the next sibling 2; Return opens 2
    # in the workbench. Each walk ends on a card no shorter walk reaches, so
    # a lost key opens another card.
    session.key("Right")
    session.key("Down")
    session.key("Return")
    session.wait_for_state(selection="2")
    # Opening a card brings the workbench forward; back in the map, which
    # keeps the keyboard on its canvas, Up goes back to 1, Right down to 1a.
    take_keyboard(session, window)
    session.key("Up")
    session.key("Right")
    session.key("Return")
    session.wait_for_state(selection="1a")
    # Left climbs to 1 and Return opens it.
    take_keyboard(session, window)
    session.key("Left")
    session.key("Return")
    session.wait_for_state(selection="1")
    session.check_running()


if __name__ == "__main__":
    run_cases(globals())
