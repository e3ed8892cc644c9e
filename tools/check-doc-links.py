#!/usr/bin/env python3
"""Checks the relative links of Markdown files: each target must be a file or folder of the
repository, and a #fragment must name a heading of the target (GitHub's heading anchors).
Links to other schemes (https:, mailto:) are not followed; code spans and fenced blocks are
not read. Usage: check-doc-links.py FILE.md...  Exit status 1 when a link is broken."""
import os
import re
import sys
import urllib.parse

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """The lines outside fenced code blocks: number, line, and the line with code spans
    blanked."""
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        marker = re.match(r"^\s*(`{3,}|~{3,})", line)
        if marker:
            if fence is None:
                fence = marker.group(1)[0] * len(marker.group(1))
            elif marker.group(1).startswith(fence):
                fence = None
            continue
        if fence is None:
            yield number, line, re.sub(r"(`+)(?:(?!\1).)+?\1", "``", line)


def anchors(path, cache={}):
    """GitHub's anchors of the file's headings: lower case, punctuation dropped, blanks to
    hyphens, a repeated one numbered."""
    if path not in cache:
        seen = {}
        found = set()
        with open(path, encoding="utf-8") as f:
            for _, line, _ in prose_lines(f.read()):
                heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
                if not heading:
                    continue
                slug = re.sub(r"[^\w\- ]", "", heading.group(1).replace("`", "").lower())
                slug = slug.replace(" ", "-")
                count = seen.get(slug, 0)
                seen[slug] = count + 1
                found.add(slug if count == 0 else f"{slug}-{count}")
        cache[path] = found
    return cache[path]


def broken_links(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for number, _, line in prose_lines(text):
        for match in LINK.finditer(line):
            target = match.group(1)
            if not target or SCHEME.match(target):
                continue
            name, _, fragment = target.partition("#")
            name = urllib.parse.unquote(name)
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
            if not os.path.exists(resolved):
                yield number, target, "no such file"
            elif fragment and (not resolved.endswith(".md") or
                               urllib.parse.unquote(fragment).lower() not in anchors(resolved)):
                yield number, target, "no such heading"


def main(paths):
    broken = 0
    for path in paths:
        for number, target, why in broken_links(path):
            print(f"{path}:{number}: {target}: {why}", file=sys.stderr)
            broken += 1
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
