"""The Writing Assembly canvas in the real program: a card handed over from
the workbench lands in the pool, is dragged onto the board, shows its tile,
is dragged to another place, and is still there after a relaunch. With
SARVINEL_SCREENSHOT_DIR set, the board is saved there."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import (CaseFailure, keep_screenshot, make_vault, placed_card, run_cases, type_query,  # noqa: E402
                     wait_until, xwd_pixels)

WHITE = (255, 255, 255)
WINDOW_BACKGROUND = (239, 239, 239)
# The pool column ends here; the canvas starts to its right.
POOL_RIGHT = 250


def active_board(vault):
    """The active board of the vault's board file, or None
    while there is no readable file."""
    path = os.path.join(vault, ".duduradiduza", "writing-assemblies.json")
    try:
        with open(path, encoding="utf-8") as handle:
            state = json.load(handle)
    except (FileNotFoundError, json.JSONDecodeError):
        return None
    for board in state.get("boards", []):
        if board.get("id") == state.get("activeBoardID"):
            return board
    return None


def white_runs(session, window, x):
    """The runs of white rows in column `x` of the window, as (top, bottom)."""
    _, _, rows = xwd_pixels(session.window_dump(window))
    runs, start = [], None
    for y, row in enumerate(rows):
        white = row[x] == WHITE
        if white and start is None:
            start = y
        elif not white and start is not None:
            runs.append((start, y - 1))
            start = None
    return runs


def is_white(session, window, x, y):
    _, _, rows = xwd_pixels(session.window_dump(window))
    return rows[y][x] == WHITE


def drag(session, window, start, end):
    """Presses at `start`, moves to `end` in steps and releases there."""
    session.xdotool("mousemove", "--window", window, str(start[0]), str(start[1]), "mousedown", "1")
    for step in range(1, 11):
        x = start[0] + (end[0] - start[0]) * step // 10
        y = start[1] + (end[1] - start[1]) * step // 10
        session.xdotool("mousemove", "--window", window, str(x), str(y))
        time.sleep(0.03)
    session.xdotool("mouseup", "1")


def open_writing_assembly(session):
    """Opens the window from the workbench with Ctrl+6, sent once the
    workbench has the keyboard."""
    session.wait_for_ready()
    session.key("ctrl+6")
    window = session.wait_for_title("Writing Assembly")
    wait_until("the window to be drawn", lambda: session.find_color(window, WINDOW_BACKGROUND, tolerance=0))
    return window


def case_card_dragged_onto_the_board_keeps_its_place(app):
    vault = make_vault(app.tmp, {
        "cards/1--virtue.md": placed_card("1", "Virtue"),
        "cards/1a--lamp.md": placed_card("1a", "Lamp"),
        "cards/2--duty.md": placed_card("2", "Duty"),
    }, name="Draft")
    session = app(vault=vault)
    session.wait_for_title("Draft")
    type_query(session, "lamp")
    session.key("Return")
    session.wait_for_state(focus="resultList", selection="1a")
    session.key("ctrl+shift+a")
    wait_until("the card in the pool", lambda: [ref.get("zettelIDSnapshot") for ref in
                                                 (active_board(vault) or {}).get("pool", [])] == ["1a"])

    window = open_writing_assembly(session)
    # The pool card is the tallest white block of the left column (the
    # board picker above it is a single line).
    runs = wait_until("the pool card", lambda: [run for run in white_runs(session, window, POOL_RIGHT // 2)
                                                if run[1] - run[0] > 30])
    pool_card = (POOL_RIGHT // 2, (runs[0][0] + runs[0][1]) // 2)
    first_drop = (560, 320)
    assert not is_white(session, window, *first_drop), "the board should start empty"
    drag(session, window, pool_card, first_drop)
    board = wait_until("the card on the board", lambda: (active_board(vault) or {}).get("items") or None)
    if [item["zettelIDSnapshot"] for item in board] != ["1a"] or active_board(vault)["pool"]:
        raise CaseFailure(f"the card should have moved from the pool to the board: {active_board(vault)}")
    wait_until("its tile", lambda: is_white(session, window, *first_drop))
    first_position = board[0]["position"]

    second_drop = (700, 520)
    drag(session, window, first_drop, second_drop)
    moved = wait_until("the tile to move", lambda: [item for item in active_board(vault)["items"]
                                                    if item["position"] != first_position])
    position = moved[0]["position"]
    # The tile keeps the offset at which it was taken: it moves by the drag.
    expected = (first_position["x"] + second_drop[0] - first_drop[0],
                first_position["y"] + second_drop[1] - first_drop[1])
    if abs(position["x"] - expected[0]) > 2 or abs(position["y"] - expected[1]) > 2:
        raise CaseFailure(f"the tile moved to {position}, expected about {expected}")
    wait_until("the tile in its new place", lambda: is_white(session, window, *second_drop)
               and not is_white(session, window, *first_drop))
    keep_screenshot(session, window, "e2e-writing-assembly-board.png")
    session.stop()

    # A new run shows the board as it was left.
    session = app(vault=vault)
    session.wait_for_title("Draft")
    session.wait_for_state(focus="search")
    window = open_writing_assembly(session)
    wait_until("the kept tile", lambda: is_white(session, window, *second_drop)
               and not is_white(session, window, *first_drop))
    if [item["position"] for item in active_board(vault)["items"]] != [position]:
        raise CaseFailure(f"the board changed on relaunch: {active_board(vault)}")


if __name__ == "__main__":
    run_cases(globals())
