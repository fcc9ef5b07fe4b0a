#!/usr/bin/python3
"""Turns the user guide (Markdown) into one HTML file that works offline: every picture is carried
inside the page, and section links point at the headings' own anchors.

    guide-to-html.py docs/user-guide.md OUT.html
"""
import base64
import html
import mimetypes
import pathlib
import re
import sys

import markdown

STYLE = """
body { font-family: sans-serif; line-height: 1.5; max-width: 60em; margin: 2em auto; padding: 0 1em; color: #222; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; }
code, pre { font-family: monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
img { max-width: 100%; }
"""


def embed_pictures(body: str, base: pathlib.Path) -> str:
    """Replaces every local picture's address with the picture itself, as a data URL."""

    def embed(match: re.Match) -> str:
        source = html.unescape(match.group(2))
        if re.match(r"^[a-z]+:", source):
            return match.group(0)
        picture = base / source
        if not picture.is_file():
            sys.exit(f"guide-to-html: the guide shows {source}, which does not exist")
        kind = mimetypes.guess_type(picture.name)[0] or "application/octet-stream"
        data = base64.b64encode(picture.read_bytes()).decode("ascii")
        return f'{match.group(1)}data:{kind};base64,{data}{match.group(3)}'

    return re.sub(r'(<img\b[^>]*\bsrc=")([^"]*)(")', embed, body)


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("usage: guide-to-html.py GUIDE.md OUT.html")
    guide = pathlib.Path(sys.argv[1])
    text = guide.read_text(encoding="utf-8")
    # Anchors as the guide's own section links spell them ("## 1. Install" is "#1-install").
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc", "sane_lists"],
                             extension_configs={"toc": {"slugify": slug}})
    body = embed_pictures(body, guide.parent)
    title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")), "User guide")
    page = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            f'<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n{body}\n</body>\n</html>\n')
    pathlib.Path(sys.argv[2]).write_text(page, encoding="utf-8")


def slug(value: str, separator: str) -> str:
    """A heading's anchor: lower case, punctuation dropped, spaces turned into hyphens."""
    value = re.sub(r"[^\w\s-]", "", value.strip().lower())
    return re.sub(r"\s", separator, value)


if __name__ == "__main__":
    main()
