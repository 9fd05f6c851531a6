#!/usr/bin/python3
"""What a screen reader sees of the running program, read over AT-SPI (the way Orca reads it).

    atspi_tree.py dump                      every object of the program, one JSON object a line:
                                            {"depth", "role", "name", "value", "states", "actions",
                                             "showing"}
    atspi_tree.py focus ROLE NAME           gives the keyboard to the first showing object of that
                                            role whose name starts with NAME
    atspi_tree.py do ROLE NAME ACTION       runs an action ("press", "toggle") of such an object

The program is found by its application name ("tolvane"). Exits 2 when it is not on the bus.
"""

import json
import sys

import pyatspi

APP = "tolvane"
MAX_CHILDREN = 60  # a list of hundreds of rows: its first ones tell enough


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and APP in (app.name or ""):
            return app
    return None


def states(node):
    s = node.getState()
    return sorted(pyatspi.stateToString(x) for x in s.getStates())


def actions(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def value(node):
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        pass
    return ""


def walk(node, depth, out):
    if node is None:
        return
    st = states(node)
    out.append({"depth": depth, "role": node.getRoleName(), "name": node.name or "", "value": value(node),
                "states": st, "actions": actions(node), "showing": "showing" in st})
    if "showing" not in st and depth > 1:
        return  # hidden panes: their insides are not read out
    for i in range(min(node.childCount, MAX_CHILDREN)):
        walk(node.getChildAtIndex(i), depth + 1, out)


def find(node, role, name):
    if node is None:
        return None
    st = states(node)
    if node.getRoleName() == role and (node.name or "").startswith(name) and "showing" in st:
        return node
    if "showing" not in st and node.getRoleName() not in ("application",):
        return None
    for i in range(min(node.childCount, MAX_CHILDREN)):
        found = find(node.getChildAtIndex(i), role, name)
        if found is not None:
            return found
    return None


def main(argv):
    app = application()
    if app is None:
        print("the program is not on the accessibility bus", file=sys.stderr)
        return 2
    if argv[1] == "dump":
        out = []
        walk(app, 0, out)
        for line in out:
            print(json.dumps(line, ensure_ascii=False))
        return 0
    target = find(app, argv[2], argv[3])
    if target is None:
        print("no showing %s named %s" % (argv[2], argv[3]), file=sys.stderr)
        return 1
    if argv[1] == "focus":
        return 0 if target.queryComponent().grabFocus() else 1
    if argv[1] == "do":
        a = target.queryAction()
        for i in range(a.nActions):
            if a.getName(i).lower() == argv[4].lower():
                return 0 if a.doAction(i) else 1
        print("no action %s" % argv[4], file=sys.stderr)
        return 1
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
