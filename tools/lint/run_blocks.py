#!/usr/bin/env python3
"""Writes each `run:` script of GitHub workflow files to a file of its own, for shellcheck:
OUT/FILE-LINE.sh, a bash script (the shell of the workflows' Linux steps and of MSYS2's),
with each ${{ expression }} put as a plain word, which is what the runner substitutes.

Usage: run_blocks.py OUT WORKFLOW.yml...
"""
import os
import re
import sys

RUN = re.compile(r"^(\s*)(?:- )?run:\s*(.*)$")
EXPRESSION = re.compile(r"\$\{\{.*?\}\}")


def blocks(lines):
    """(line number, script) of each run: of the file."""
    i = 0
    while i < len(lines):
        found = RUN.match(lines[i])
        i += 1
        if not found:
            continue
        start, value = i, found.group(2).strip()
        if not value:
            continue  # a mapping (defaults: run: shell:), no script
        if value not in ("|", ">", "|-", ">-"):
            yield start, value + "\n"
            continue
        # The block is every line indented past the key itself.
        key_column = lines[start - 1].index("run:")
        body = []
        while i < len(lines) and (not lines[i].strip() or
                                  len(lines[i]) - len(lines[i].lstrip()) > key_column):
            body.append(lines[i])
            i += 1
        indent = min((len(l) - len(l.lstrip()) for l in body if l.strip()), default=0)
        yield start, "".join(l[indent:] if l.strip() else "\n" for l in body)


def main():
    out, files = sys.argv[1], sys.argv[2:]
    os.makedirs(out, exist_ok=True)
    for path in files:
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        for line, script in blocks(lines):
            name = os.path.join(out, f"{os.path.basename(path)}-{line}.sh")
            with open(name, "w", encoding="utf-8") as f:
                f.write("#!/usr/bin/env bash\n" + EXPRESSION.sub("EXPRESSION", script))
            print(name)


if __name__ == "__main__":
    main()
