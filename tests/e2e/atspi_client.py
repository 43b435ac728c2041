"""An assistive tool's view of the running application, through AT-SPI.

Run with the system's Python (it has the AT-SPI bindings) on the buses of
a case that called start_accessibility_bus:

    atspi_client.py describe IDENTIFIER
        prints the object whose identifier is IDENTIFIER as JSON (name,
        role, its children's names, values and actions); exits 3 while no
        such object is published.
    atspi_client.py press IDENTIFIER NAME_PREFIX
        presses the child of that object whose name starts with NAME_PREFIX.
    atspi_client.py activate IDENTIFIER
        does the first action (the press) of the object itself.
    atspi_client.py unnamed WINDOW_NAME
        prints as JSON the window's role and every object in it that takes
        the keyboard or offers an action but has no name (each with its
        role, description and the roles on its way down); exits 3 while no
        window of that name is published.

Qt 6.4 publishes no accessible id: a painted item's identifier is its
accessible description."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

NOT_FOUND = 3
APPLICATION = "sarvinel"
# Menus and their items hold no painted items; leaving them out keeps the
# walk short.
SKIPPED_ROLES = {Atspi.Role.MENU_BAR, Atspi.Role.MENU, Atspi.Role.MENU_ITEM}


def application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and (app.get_name() or "").lower() == APPLICATION:
            return app
    return None


def find(identifier):
    app = application()
    pending = [app] if app is not None else []
    while pending:
        node = pending.pop()
        try:
            if node.get_description() == identifier:
                return node
            if node.get_role() in SKIPPED_ROLES:
                continue
            pending.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        except gi.repository.GLib.Error:
            continue  # an object that went away while the tree was walked
    return None


def actions(node):
    action = node.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def describe(node):
    states = node.get_state_set()
    children = []
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        children.append({"name": child.get_name(), "role": child.get_role_name(), "actions": actions(child),
                         "expanded": child.get_state_set().contains(Atspi.StateType.EXPANDED)})
    return {"name": node.get_name(), "role": node.get_role_name(), "description": node.get_description(),
            "actions": actions(node), "selected": states.contains(Atspi.StateType.SELECTED), "children": children}


def window_named(name):
    app = application()
    if app is None:
        return None
    for index in range(app.get_child_count()):
        window = app.get_child_at_index(index)
        if window is not None and window.get_name() == name:
            return window
    return None


def unnamed_objects(window):
    """Every object below `window` that a tool can focus or act on and
    that has no name. Hidden objects (a page of a stack not shown) are
    not read out and are left out."""
    found = []
    pending = [(window, [])]
    while pending:
        node, path = pending.pop()
        try:
            states = node.get_state_set()
            if not states.contains(Atspi.StateType.SHOWING) and node is not window:
                continue
            role = node.get_role_name()
            takes_keys = states.contains(Atspi.StateType.FOCUSABLE)
            if node is not window and (takes_keys or actions(node)) and not (node.get_name() or "").strip():
                box = node.get_extents(Atspi.CoordType.SCREEN)
                found.append({"role": role, "description": node.get_description(), "path": path,
                              "actions": actions(node), "extents": [box.x, box.y, box.width, box.height]})
            if node.get_role() in SKIPPED_ROLES:
                continue
            pending.extend((node.get_child_at_index(i), path + [role]) for i in range(node.get_child_count()))
        except gi.repository.GLib.Error:
            continue
    return found


def main(arguments):
    command, identifier = arguments[0], arguments[1]
    if command == "unnamed":
        window = window_named(identifier)
        if window is None:
            return NOT_FOUND
        print(json.dumps({"role": window.get_role_name(), "unnamed": unnamed_objects(window)}))
        return 0
    node = find(identifier)
    if node is None:
        return NOT_FOUND
    if command == "describe":
        print(json.dumps(describe(node)))
        return 0
    if command == "activate":
        node.get_action_iface().do_action(0)
        return 0
    if command == "press":
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child.get_name().startswith(arguments[2]):
                child.get_action_iface().do_action(0)
                return 0
        return NOT_FOUND
    raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
