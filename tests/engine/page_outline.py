"""Prints the outline of gallery pages, one JSON line per page given.

A page is read as a browser reads it: its bytes decoded with the charset
its META element declares, then parsed by html5lib. The outline holds every
element as its tag and the names of its attributes, in document order, and
the texts a reader sees of the pictures: every alt attribute of an img that
is not empty (the navigation's arrows have empty ones), the text of every
child of a figcaption and the whole text of every table cell; and the href
of every link. Two pages made from one template
with different picture texts have the same elements exactly when no text
turned into markup.
"""
import json
import sys

import html5lib


def outline(path):
    with open(path, "rb") as f:
        document = html5lib.parse(f.read(), namespaceHTMLElements=False)
    elements, alts, captions, cells, links = [], [], [], [], []
    for element in document.iter():
        if not isinstance(element.tag, str):
            continue
        elements.append(element.tag + "[" + " ".join(sorted(element.keys())) + "]")
        if element.tag == "img" and element.get("alt"):
            alts.append(element.get("alt"))
        if element.tag == "a" and element.get("href") is not None:
            links.append(element.get("href"))
        if element.tag == "figcaption":
            captions.extend("".join(child.itertext()).strip() for child in element)
        if element.tag == "td":
            cells.append(" ".join("".join(element.itertext()).split()))
    return {"elements": elements, "alts": alts, "captions": captions, "cells": cells, "links": links}


if __name__ == "__main__":
    for name in sys.argv[1:]:
        print(json.dumps(outline(name), ensure_ascii=False))
