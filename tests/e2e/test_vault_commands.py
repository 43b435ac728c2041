"""Vault commands in the real window: a vault opened through the Open Vault
dialog (the application's own dialog, not the desktop's) is loaded and is
opened again at the next start."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import make_vault, run_cases, wait_until  # noqa: E402
from test_launch import PLACED_CARD  # noqa: E402

# The accent colour of the placeholder's "Open Vault" button.
OPEN_VAULT_BUTTON = (48, 140, 198)


def case_open_vault_through_the_dialog_is_remembered(app):
    vault = make_vault(app.tmp, {"cards/4a1--memory-needs-structure.md": PLACED_CARD}, name="Chosen Box")
    session = app()
    window = session.wait_for_title("Duduradiduza Vault")
    button = wait_until("the Open Vault button", lambda: session.find_color(window, OPEN_VAULT_BUTTON))
    session.click(window, *button)
    dialog = session.wait_for_title("Open Duduradiduza Vault")
    # The file name field has the focus: a folder's path and Return choose it.
    session.wait_for_keyboard(dialog)
    session.type(vault)
    session.key("Return")
    session.wait_for_title("Chosen Box")
    with open(app.settings_path(), encoding="utf-8") as handle:
        assert vault in handle.read()

    session.stop()
    again = app()
    again.wait_for_title("Chosen Box")
    again.wait_for_state(focus="search", selection="", query="")


if __name__ == "__main__":
    run_cases(globals())
