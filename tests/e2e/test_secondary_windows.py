"""The Writing Assembly and the Vault Map opened from the workbench of the
real program, each with the workbench's vault. With SARVINEL_SCREENSHOT_DIR
set, both windows are saved there."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import keep_screenshot, make_vault, placed_card, run_cases, wait_until  # noqa: E402


def case_each_window_opens_from_the_workbench(app):
    vault = make_vault(app.tmp, {
        "cards/1--one.md": placed_card("1", "One"),
        "cards/1a--two.md": placed_card("1a", "Two"),
    }, name="Research")
    # One window per run: a bare X server activates no window, so once a
    # second window is up the workbench's keys no longer reach it.
    for key, title, shot in (("ctrl+6", "Writing Assembly", "e2e-writing-assembly.png"),
                             ("ctrl+7", "Vault Map", "e2e-vault-map.png")):
        session = app(vault=vault)
        workbench = session.wait_for_title("Research")
        session.wait_for_state(focus="search")
        wait_until("the workbench to be drawn", lambda: session.find_color(workbench, (239, 239, 239), tolerance=0))
        session.key(key)
        window = session.wait_for_title(title)
        wait_until("the window to be drawn", lambda: session.find_color(window, (239, 239, 239), tolerance=0))
        keep_screenshot(session, window, shot)
        session.check_running()
        session.stop()


if __name__ == "__main__":
    run_cases(globals())
