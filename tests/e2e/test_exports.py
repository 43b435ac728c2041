"""Long work in the real window: the physical export of a generated vault
of twenty thousand cards shows its progress in the workbench (which stays
usable) and ends with a message that names what was written and where."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import CaseFailure, keep_screenshot, run_cases, type_query, wait_until  # noqa: E402

# Enough that even an optimised build is still exporting when the query
# typed into the window arrives (it ends within a tenth of a second of its
# first progress at 5,000 cards).
CARDS = 20000
# How long the export may go without writing a document before it counts
# as stuck.
STALL_TIMEOUT = 60
# "Exporting physical Duduradiduza 3 of 19"
PROGRESS = re.compile(r"Exporting physical Duduradiduza (\d+) of (\d+)")


def generated_vault(app, cards):
    """A vault written by bench/generate_vault, built beside the application."""
    tool = os.path.join(os.path.dirname(app.binary), "bench", "generate_vault")
    if not os.path.exists(tool):
        raise CaseFailure(f"{tool} is missing: build with SARVINEL_BUILD_BENCHMARKS=ON")
    folder = os.path.join(app.tmp, "Generated Box")
    subprocess.run([tool, folder, str(cards)], check=True, capture_output=True)
    return folder


def open_file_menu_item(session, window, steps_up):
    """Opens the File menu from the menu bar and takes the item `steps_up`
    from its end (separators are skipped)."""
    session.click(window, 18, 10)
    session.key(*(["Up"] * steps_up))
    session.key("Return")


def wait_for_export_to_finish(session, seen):
    """Waits for the closing message while the export moves on: on a
    loaded machine it takes as long as other programs leave it, and only an
    export whose count stands still for a long time has failed."""
    written = int(seen.group(1))
    while True:
        try:
            return session.wait_for_title("Export Finished", timeout=STALL_TIMEOUT)
        except CaseFailure:
            match = PROGRESS.fullmatch(session.state().get("work", "")) if session.state() else None
            if not match or int(match.group(1)) <= written:
                raise
            written = int(match.group(1))


def case_physical_export_shows_progress_and_ends_with_a_message(app):
    vault = generated_vault(app, CARDS)
    session = app(vault=vault)
    window = session.wait_for_title("Generated Box")
    session.wait_for_state(focus="search")
    # Once the vault is loaded, Return opens the card at address 1.
    type_query(session, "1")
    session.key("Return")
    session.wait_for_state(selection="1", timeout=60)

    # File > Export Physical Duduradiduza… (Quit, Reveal Vault…, Export…).
    open_file_menu_item(session, window, 3)
    session.wait_for_keyboard(session.wait_for_title("Export Physical Duduradiduza"))
    destination = os.path.join(app.tmp, "printed")
    session.type(destination)
    session.key("Return")

    def progress():
        match = PROGRESS.fullmatch(session.state().get("work", "")) if session.state() else None
        return match if match and 0 < int(match.group(1)) < int(match.group(2)) else None

    seen = wait_until("the export's progress in the window", progress, timeout=60)
    # The window stays usable: the filter still takes a query while the
    # export runs. Without a window manager the closed panel hands the
    # keyboard back to no one, so a click on the window takes it. The
    # picture comes after: taking it first left an optimised build too
    # little of the export to type into before its closing message took
    # the keyboard.
    session.click(window, 400, 40)
    typed = type_query(session, "zz")
    assert typed["work"], f"the export ended before the query arrived: {typed}"
    keep_screenshot(session, window, "export-progress.png")

    wait_for_export_to_finish(session, seen)
    assert not session.state().get("work"), session.state_text()
    manifest = os.path.join(destination, "manifest.md")
    assert os.path.exists(manifest), os.listdir(app.tmp)
    index = os.path.join(destination, "index")
    documents = [name for name in os.listdir(destination) if name.endswith(".docx")]
    documents += os.listdir(index) if os.path.isdir(index) else []
    assert len(documents) == int(seen.group(2)), documents


if __name__ == "__main__":
    run_cases(globals())
