"""The Writing Assembly by keyboard alone, and for an assistive tool: pool
cards go onto the board, one is nested under the other and removed, with
keys only; an AT-SPI client finds a tile by its identifier and presses its
remove button. With SARVINEL_SCREENSHOT_DIR set, the board with its
focused tile is saved there in a light and a dark palette."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import (CaseFailure, keep_screenshot, make_vault, placed_card, run_cases, type_query,  # noqa: E402
                     wait_until, xwd_pixels)
from test_writing_assembly import active_board  # noqa: E402

# The keyboard focus ring of the light palette, and of qt6ct's "darker".
LIGHT_RING = (48, 140, 198)
DARK_RING = (89, 144, 173)
# The pool column ends here; the canvas starts to its right.
POOL_RIGHT = 250
# The canvas starts below its toolbar here.
CANVAS_TOP = 100


def ring_box(session, window, color, columns, top=0):
    """The bounding box (left, top, right, bottom) of the focus ring's
    pixels within the window's columns `columns` (a range) below the row
    `top`, or None."""
    _, _, rows = xwd_pixels(session.window_dump(window))
    red, green, blue = color
    xs, ys = [], []
    for y in range(top, len(rows)):
        row = rows[y]
        for x in range(columns.start, min(columns.stop, len(row)), columns.step):
            r, g, b = row[x]
            if abs(r - red) <= 12 and abs(g - green) <= 12 and abs(b - blue) <= 12:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def take_keyboard(session, window):
    """Raises the window and gives it the keyboard: a bare X server has no
    window manager to do it, and a picture of a window shows whatever
    window lies over it."""
    session.xdotool("windowraise", window)
    session.xdotool("windowfocus", "--sync", window)
    session.wait_for_keyboard(window)


def tab_to(session, window, color, columns, found, what):
    """Presses Tab until the focus ring within `columns` satisfies `found`,
    each Tab once: after it, waits for the ring to move, then takes the
    ring only once it stays, the same in two pictures (a ring is drawn a
    moment after the focus moved). A Tab the program loses leaves the ring
    where it was and fails the case."""
    def ring():
        return ring_box(session, window, color, columns)

    previous = ring()
    for _ in range(40):
        session.key("Tab")
        wait_until(f"the focus ring to move from {previous}", lambda: ring() != previous)
        box = ring()
        while True:
            settled = ring()
            if settled == box:
                break
            box = settled
        if box and found(box):
            return box
        previous = box
    raise CaseFailure(f"Tab never reached {what}")


def items_of(vault):
    return (active_board(vault) or {}).get("items", [])


def board_vault(app):
    return make_vault(app.tmp, {
        "cards/1--virtue.md": placed_card("1", "Virtue"),
        "cards/1a--lamp.md": placed_card("1a", "Lamp"),
        "cards/2--duty.md": placed_card("2", "Duty"),
    }, name="Draft")


def pool_of_two(app, vault):
    """Starts the program and sends "Lamp" and "Duty" to the pool from the
    workbench; returns the session."""
    session = app(vault=vault)
    session.wait_for_title("Draft")
    for query, address in (("lamp", "1a"), ("duty", "2")):
        type_query(session, query)
        session.key("Return")
        session.wait_for_state(focus="resultList", selection=address)
        session.key("ctrl+shift+a")
        wait_until(f"{address} in the pool", lambda: address in [
            ref.get("zettelIDSnapshot") for ref in (active_board(vault) or {}).get("pool", [])])
    return session


def open_assembly(session):
    """Opens the window with Ctrl+6, sent once the workbench has the
    keyboard, and gives the new window the keyboard."""
    session.wait_for_ready()
    session.key("ctrl+6")
    window = session.wait_for_title("Writing Assembly")
    take_keyboard(session, window)
    return window


def build_board_by_keyboard(app, ring, shot):
    vault = board_vault(app)
    session = pool_of_two(app, vault)
    window = open_assembly(session)

    # Tab reaches the first pool card: a ring as tall as a card in the pool
    # column (the board buttons and picker are a line high).
    tab_to(session, window, ring, range(0, POOL_RIGHT), lambda box: 40 < box[3] - box[1] < 100, "a pool card")
    session.key("Return")
    wait_until("Lamp on the board", lambda: [item["zettelIDSnapshot"] for item in items_of(vault)] == ["1a"])
    # The keyboard stays in the pool, on the card that took Lamp's place.
    session.key("space")
    wait_until("Duty on the board", lambda: [item["zettelIDSnapshot"] for item in items_of(vault)] == ["1a", "2"])
    if active_board(vault)["pool"]:
        raise CaseFailure(f"the pool should be empty: {active_board(vault)}")

    # The empty pool hands the keyboard to the canvas, on the card just
    # added: Ctrl+Right nests it under the card before it.
    session.key("ctrl+Right")
    lamp, duty = items_of(vault)
    wait_until("Duty nested under Lamp",
               lambda: [item.get("parentItemID") for item in items_of(vault)] == [None, lamp["id"]])
    # An arrow moves it; the ring is drawn around its tile on the canvas.
    before = items_of(vault)[1]["position"]
    session.key("Right")
    wait_until("Duty moved", lambda: items_of(vault)[1]["position"]["x"] == before["x"] + 10)
    keep_screenshot(session, window, shot)
    # Below the canvas's toolbar, whose zoom slider is drawn in the same
    # colour.
    wait_until("the ring around a tile", lambda: (lambda box: box and 300 < box[2] - box[0] < 400)(
        ring_box(session, window, ring, range(POOL_RIGHT, 960), top=CANVAS_TOP)))

    session.key("Delete")
    wait_until("Duty removed", lambda: [item["zettelIDSnapshot"] for item in items_of(vault)] == ["1a"])
    session.check_running()


def case_board_built_by_keyboard_alone(app):
    build_board_by_keyboard(app, LIGHT_RING, "e2e-board-keyboard-light.png")


def case_board_built_by_keyboard_in_a_dark_palette(app):
    app.use_dark_palette()
    build_board_by_keyboard(app, DARK_RING, "e2e-board-keyboard-dark.png")


def case_assistive_tool_removes_a_tile_by_its_identifier(app):
    app.start_accessibility_bus()
    vault = board_vault(app)
    session = pool_of_two(app, vault)
    window = open_assembly(session)
    tab_to(session, window, LIGHT_RING, range(0, POOL_RIGHT), lambda box: 40 < box[3] - box[1] < 100, "a pool card")
    # Two Returns at once: the second places the card that took the first's
    # place, however late the pool is drawn again.
    session.key("Return", "Return")
    wait_until("both cards on the board", lambda: len(items_of(vault)) == 2)

    def described():
        code, output = app.accessibility_client("atspi_client.py", "describe", "writingAssembly.canvasCard.1a")
        return json.loads(output) if code == 0 else None

    tile = wait_until("the tile of 1a through AT-SPI", described)
    names = [child["name"] for child in tile["children"]]
    expected = ["Show details for 1a Lamp", "Open source card 1a Lamp", "Remove 1a Lamp from Board"]
    if tile["name"] != "1a Lamp" or names != expected:
        raise CaseFailure(f"the tile should be named and hold its buttons: {tile}")
    if any(child["actions"] != ["Press"] for child in tile["children"]):
        raise CaseFailure(f"every button should offer its press action: {tile}")

    code, _ = app.accessibility_client("atspi_client.py", "press", "writingAssembly.canvasCard.1a", "Remove ")
    if code != 0:
        raise CaseFailure("the remove button of 1a was not found")
    wait_until("1a off the board", lambda: [item["zettelIDSnapshot"] for item in items_of(vault)] == ["2"])
    wait_until("the tile gone from the tool's view", lambda: described() is None)
    session.check_running()


if __name__ == "__main__":
    run_cases(globals())
