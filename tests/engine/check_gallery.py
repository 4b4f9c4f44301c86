"""Checks a published gallery folder.

Every *.html page of the folder must parse as HTML without a single parse
error (html5lib in strict mode), every picture in it must have an alt
attribute, no element may carry an event handler attribute (the styles use
none: one there came in with a text), and every href and src in it that is
not an absolute URL must name a file inside the folder. Prints one line per problem and exits with 1 when
there is any.
"""
import os
import sys
import urllib.parse

import html5lib


def check_page(folder, name, problems):
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(data)
    except html5lib.html5parser.ParseError as error:
        where = parser.errors[-1][0] if parser.errors else "?"
        problems.append(f"{name}: parse error at {where}: {error}")
        return
    root = os.path.realpath(folder)
    for element in document.iter():
        if element.tag == "img" and element.get("alt") is None:
            problems.append(f'{name}: <img src="{element.get("src")}"> has no alt attribute')
        for attribute in element.keys():
            if isinstance(attribute, str) and attribute.lower().startswith("on"):
                problems.append(f"{name}: <{element.tag}> has the event handler {attribute}")
        for attribute in ("href", "src"):
            url = element.get(attribute)
            if url is None:
                continue
            parts = urllib.parse.urlsplit(url)
            if parts.scheme or parts.netloc:
                continue
            target = os.path.realpath(os.path.join(root, urllib.parse.unquote(parts.path)))
            if os.path.commonpath([root, target]) != root or not os.path.isfile(target):
                problems.append(f'{name}: {attribute}="{url}" names no file of the gallery')


def main(folder):
    pages = sorted(n for n in os.listdir(folder) if n.endswith(".html"))
    problems = [] if pages else ["no pages"]
    for name in pages:
        check_page(folder, name, problems)
    for problem in problems:
        print(problem)
    print(f"{len(pages)} pages checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
