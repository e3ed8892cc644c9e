#!/usr/bin/env bash
# The documentation's links: every relative link of the README and docs/ reaches a file of the
# repository (and a heading of it, for a #fragment). First the check itself must catch a
# broken file, a broken heading and a link hidden in code that is not one.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
check=tools/check-doc-links.py

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir "$fixture/docs"
cat >"$fixture/docs/a.md" <<'MD'
# A `title`, with punctuation
## Same
## Same
[up](../README.md) [self](#a-title-with-punctuation) [second](#same-1) [web](https://example.org/x)
Code is no link: `[x](missing.md)`
```
[y](missing-too.md)
```
MD
printf '[b](docs/a.md#same)\n' >"$fixture/README.md"
python3 "$check" "$fixture/README.md" "$fixture/docs/a.md"

printf '[gone](gone.md) [bad](#nowhere)\n[deep](docs/a.md#same-2)\n' >"$fixture/broken.md"
if python3 "$check" "$fixture/broken.md" 2>"$fixture/errors"; then
    echo "05-docs: the link check passed a broken file" >&2
    exit 1
fi
for expected in "broken.md:1: gone.md: no such file" "broken.md:1: #nowhere: no such heading" \
    "broken.md:2: docs/a.md#same-2: no such heading"; do
    grep -qF "$expected" "$fixture/errors" || {
        echo "05-docs: the link check did not report: $expected" >&2
        cat "$fixture/errors" >&2
        exit 1
    }
done

python3 "$check" README.md docs/*.md
echo "05-docs: every link of README.md and docs/*.md resolves"
