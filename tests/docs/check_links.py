#!/usr/bin/env python3
"""Checks that every relative link of the repository's Markdown manual resolves.

check_links.py ROOT: reads README.md, docs/*.md and the other folders' README.md
files under ROOT, and for every [text](target) or ![alt](target) outside code
requires that the target file exists and that an anchor (#heading) names a heading
of the target. Prints each broken link as FILE:LINE: reason and exits 1 if any.
"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


def slug(heading):
    """The anchor a heading gets: lower case, no punctuation, spaces as dashes."""
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def prose_lines(path):
    """The lines of a Markdown file outside fenced code, with inline code blanked."""
    fenced = False
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield number, re.sub(r"`[^`]*`", "``", line)


def anchors(path):
    """The anchors of a Markdown file's headings; a repeated heading gets -1, -2, ..."""
    found = set()
    counts = {}
    fenced = False
    for line in path.read_text(encoding="utf-8").split("\n"):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        match = None if fenced else HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        found.add(f"{base}-{counts[base]}" if base in counts else base)
        counts[base] = counts.get(base, 0) + 1
    return found


def check(root):
    root = root.resolve()
    files = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    files += sorted(p for p in root.glob("*/README.md"))
    problems = []
    for path in files:
        if not path.is_file():
            continue
        for number, line in prose_lines(path):
            for match in LINK.finditer(line):
                target = match.group(1)
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # a URL, not a file of the repository
                file_part, _, anchor = target.partition("#")
                linked = (path.parent / file_part).resolve() if file_part else path
                where = f"{path.relative_to(root)}:{number}"
                if not linked.exists():
                    problems.append(f"{where}: {target}: no such file")
                    continue
                try:
                    linked.relative_to(root)
                except ValueError:
                    problems.append(f"{where}: {target}: leads out of the repository")
                    continue
                if anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                    problems.append(f"{where}: {target}: no heading with the anchor #{anchor}")
    return problems


def main():
    if len(sys.argv) != 2:
        print("usage: check_links.py ROOT", file=sys.stderr)
        return 2
    problems = check(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
