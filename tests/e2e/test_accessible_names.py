"""The three windows as an assistive tool sees them through AT-SPI: every
object it can focus or act on has a name, each window is published as a
window (a frame), and a pool card of the Writing Assembly can be placed
on the board by the tool's press action."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, make_vault, placed_card, run_cases, type_query, wait_until  # noqa: E402
from test_writing_assembly import active_board  # noqa: E402

# Card 1 on the board, card 1a in the pool.
BOARD_FILE = json.dumps({"activeBoardID": "board-1", "boards": [{
    "id": "board-1", "title": "Draft", "zoomScale": 1.0, "poolCardUUIDs": [],
    "pool": [{"zettelIDSnapshot": "1a", "titleSnapshot": "Two", "fileNameSnapshot": "1a--two.md"}],
    "items": [{"cardUUID": None, "zettelIDSnapshot": "1", "titleSnapshot": "One", "fileNameSnapshot": "1--one.md",
               "id": "item-1", "parentItemID": None, "position": {"x": 400, "y": 300}, "siblingOrder": 0}]}]})


def published(app, title):
    """The window's role and its unnamed objects, once the tool sees it."""
    def read():
        code, output = app.accessibility_client("atspi_client.py", "unnamed", title)
        return json.loads(output) if code == 0 else None

    return wait_until(f"the window {title!r} through AT-SPI", read)


def check_window(app, title):
    window = published(app, title)
    if window["role"] != "frame":
        raise CaseFailure(f"{title} is published as a {window['role']}, not a frame")
    if window["unnamed"]:
        raise CaseFailure(f"{title} has objects without a name: {json.dumps(window['unnamed'], indent=1)}")


def case_every_control_of_the_three_windows_has_a_name(app):
    app.start_accessibility_bus()
    vault = make_vault(app.tmp, {
        "cards/1--one.md": placed_card("1", "One", body="A body to read."),
        "cards/1a--two.md": placed_card("1a", "Two"),
        ".duduradiduza/writing-assemblies.json": BOARD_FILE,
    }, name="Named")
    session = app(vault=vault)
    session.wait_for_title("Named")
    # A selected card: its title, body and drawers are shown.
    type_query(session, "one")
    session.key("Return")
    session.wait_for_state(selection="1")
    check_window(app, "Named")

    session.key("ctrl+6")
    assembly = session.wait_for_title("Writing Assembly")
    session.wait_for_keyboard(assembly)
    check_window(app, "Writing Assembly")

    # The pool card is a list item the tool presses to place it.
    def pool_card():
        code, output = app.accessibility_client("atspi_client.py", "describe", "writingAssembly.poolCard.1a")
        return json.loads(output) if code == 0 else None

    card = wait_until("the pool card through AT-SPI", pool_card)
    if card["role"] != "list item" or card["name"] != "1a Two" or "Press" not in card["actions"]:
        raise CaseFailure(f"the pool card should be a named list item with a press action: {card}")

    session.key("ctrl+7")
    session.wait_for_title("Vault Map")
    check_window(app, "Vault Map")


def case_a_tool_places_a_pool_card(app):
    app.start_accessibility_bus()
    vault = make_vault(app.tmp, {
        "cards/1--one.md": placed_card("1", "One"),
        "cards/1a--two.md": placed_card("1a", "Two"),
        ".duduradiduza/writing-assemblies.json": BOARD_FILE,
    }, name="Placed")
    session = app(vault=vault)
    workbench = session.wait_for_title("Placed")
    session.wait_for_ready(focus="search")
    wait_until("the workbench to be drawn", lambda: session.find_color(workbench, (239, 239, 239), tolerance=0))
    session.key("ctrl+6")
    session.wait_for_title("Writing Assembly")
    wait_until("the pool card through AT-SPI", lambda: app.accessibility_client(
        "atspi_client.py", "describe", "writingAssembly.poolCard.1a")[0] == 0)
    code, _ = app.accessibility_client("atspi_client.py", "activate", "writingAssembly.poolCard.1a")
    if code != 0:
        raise CaseFailure("the pool card was not found to press")
    wait_until("1a on the board", lambda: [item["zettelIDSnapshot"] for item in
                                           (active_board(vault) or {}).get("items", [])] == ["1", "1a"])
    if active_board(vault)["pool"]:
        raise CaseFailure(f"the pool should be empty: {active_board(vault)}")


if __name__ == "__main__":
    run_cases(globals())
