#!/usr/bin/python3
"""Prints, as one JSON list, the text fields a screen reader meets over AT-SPI in the application
whose process id is given: for each shown field, its role, its own name and description, the names
of the elements that label it (labelled-by relation), the name of the nearest group around it, and
its text as AT-SPI gives it."""
import json
import sys

import pyatspi

FIELD_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}
GROUP_ROLES = {pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING, pyatspi.ROLE_FILLER}


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def group_name(element):
    parent = element.parent
    while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
        if parent.getRole() in GROUP_ROLES and parent.name:
            return parent.name
        parent = parent.parent
    return ""


def labels(element):
    names = []
    for relation in element.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def fields(element, found):
    if not element.getState().contains(pyatspi.STATE_SHOWING):
        return
    if element.getRole() in FIELD_ROLES:
        text = element.queryText()
        found.append({
            "role": element.getRoleName(),
            "name": element.name,
            "description": element.description,
            "labelledBy": labels(element),
            "group": group_name(element),
            "text": text.getText(0, text.characterCount),
        })
    for i in range(element.childCount):
        child = element.getChildAtIndex(i)
        if child is not None:
            fields(child, found)


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        print("no application with process id %s on the AT-SPI bus" % sys.argv[1], file=sys.stderr)
        return 1
    found = []
    for i in range(app.childCount):
        fields(app.getChildAtIndex(i), found)
    print(json.dumps(found, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
