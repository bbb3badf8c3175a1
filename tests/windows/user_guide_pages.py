#!/usr/bin/env python3
"""Reads the built user guide back page by page, as a reader's PDF tool would, and checks that
its page breaks hide nothing and cut nothing: no line of text is on two pages (hidden text under
a page's edge is still found and copied by PDF tools), no line appears more often than the guide's
source has it, and every row of every table is whole on one page.

Usage: user_guide_pages.py UserGuide.pdf user-guide.md
       user_guide_pages.py --tool hollowmere-userguide
         (makes a guide of long paragraphs, lists and tables, which break across many pages, and
         checks that)
"""
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

FOOTER = re.compile(r"^(Page \d+ of \d+|Hollowmere [\d.]* ?User Guide)$")


def squeeze(text):
    """Letters and digits only, lower case: what survives both Markdown and PDF text."""
    text = unicodedata.normalize("NFKC", text)
    return "".join(c for c in text.lower() if c.isalnum())


def plain_markdown(text):
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)  # pictures have no text
    return re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link reads as its text


def page_lines(pdf, count):
    pages = []
    for n in range(1, count + 1):
        out = subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"],
                             check=True, capture_output=True, text=True).stdout
        lines = [l.strip() for l in out.splitlines()]
        pages.append([l for l in lines if l and not FOOTER.match(l)])
    return pages


def table_rows(markdown):
    rows = []
    for line in markdown.splitlines():
        line = line.strip()
        if not line.startswith("|") or re.fullmatch(r"[|\s:-]+", line):
            continue
        cells = [squeeze(c) for c in line.strip("|").split("|")]
        rows.append((line, [c for c in cells if c]))
    return rows


def main(pdf, source):
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    count = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    pages = page_lines(pdf, count)
    with open(source, encoding="utf-8") as f:
        markdown = plain_markdown(f.read())
    faults = []

    for n in range(count - 1):
        if pages[n] and pages[n + 1] and squeeze(pages[n][-1]) == squeeze(pages[n + 1][0]):
            faults.append(f"the last line of page {n + 1} is again at the top of page {n + 2}: "
                          f"{pages[n][-1]!r}")

    # A line that wraps the same way twice is the same text twice; short lines (a table cell,
    # "N/A") may well be in the guide more than once.
    seen = {}
    for n, lines in enumerate(pages, 1):
        for line in lines:
            key = squeeze(line)
            if len(key) >= 20:
                seen.setdefault(key, []).append((n, line))
    squeezed = squeeze(markdown)
    for key, where in seen.items():
        if len(where) > max(1, squeezed.count(key)):
            faults.append(f"{where[0][1]!r} is in the guide {squeezed.count(key)} times but on "
                          f"its pages {len(where)} times (pages {[n for n, _ in where]})")

    # A row cut by a page break leaves part of a cell on each page.
    squeezed_pages = [squeeze(" ".join(lines)) for lines in pages]
    for line, cells in table_rows(markdown):
        if not any(all(c in page for c in cells) for page in squeezed_pages):
            faults.append(f"the table row {line!r} is not whole on any page")

    for fault in faults:
        print("FAILED:", fault)
    return 1 if faults else 0


def long_guide():
    """Every sentence numbered, so that no two lines of the made guide are alike."""
    words = "the bins hang on battens and each part is cut from a sheet along its grain".split()
    text = ["# A long guide", ""]
    for p in range(1, 13):
        text += [f"## Section {p}", ""]
        text.append(" ".join(f"Sentence {p}.{n} says that {' '.join(words[n % 5:n % 5 + 9])}."
                             for n in range(1, 16)))
        text.append("")
        text += [f"- Item {p}.{n}: {' '.join(words[:n % 12 + 3])}" for n in range(1, 9)]
        text.append("")
    text += ["Rows follow:", "", "| Row | What it holds |", "|---|---|"]
    text += [f"| Row {n} | Row {n} holds {' '.join(words * (1 + n % 3))} |" for n in range(1, 61)]
    return "\n".join(text) + "\n"


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--tool":
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "long.md")
            with open(source, "w", encoding="utf-8") as f:
                f.write(long_guide())
            pdf = os.path.join(folder, "long.pdf")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
            subprocess.run([sys.argv[2], source, pdf], check=True, env=env)
            sys.exit(main(pdf, source))
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
