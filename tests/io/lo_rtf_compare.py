#!/usr/bin/env python3
"""Compares what another word processor read from our RTF with what it read from the original.

Both forms of each document were converted by the other program into one folder: NAME.txt and NAME.odt
from our RTF, NAME.orig.txt and NAME.orig.odt from the original.

usage: lo_rtf_compare.py features FOLDER
           the same text line for line (list numbers included), the same page orientations, the same
           footnote and endnote counts
       lo_rtf_compare.py corpus FOLDER REFERENCES TOOLS [--min 0.99]
           text similarity of every document at least --min, except where the other program's text of
           the original itself differs from the reference text (it cannot read that original)
Prints one line per document; exit status 1 when any differs.
"""
import os
import re
import sys
import zipfile


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace").replace("\ufeff", "")


def lines(path):
    return [line.strip() for line in read_text(path).splitlines() if line.strip()]


def odt_facts(path):
    """Page orientations of the used page layouts and the numbers of notes, from an ODF text file."""
    with zipfile.ZipFile(path) as z:
        styles = z.read("styles.xml").decode("utf-8")
        content = z.read("content.xml").decode("utf-8")
    layouts = {}
    for m in re.finditer(r'<style:page-layout style:name="([^"]+)"(.*?)</style:page-layout>', styles, re.S):
        orientation = re.search(r'style:print-orientation="(\w+)"', m.group(2))
        layouts[m.group(1)] = orientation.group(1) if orientation else "portrait"
    masters = {}
    for m in re.finditer(r'<style:master-page style:name="([^"]+)"[^>]*style:page-layout-name="([^"]+)"', styles):
        masters[m.group(1)] = layouts.get(m.group(2), "portrait")
    # Master pages named by paragraph styles that the text uses, and the default one.
    used = set(re.findall(r'style:master-page-name="([^"]+)"', content + styles))
    orientations = sorted({masters[name] for name in used if name in masters} | {masters.get("Standard", "portrait")})
    notes = (len(re.findall(r'text:note-class="footnote"', content)), len(re.findall(r'text:note-class="endnote"', content)))
    return orientations, notes


def features(folder):
    failed = False
    for name in sorted(f[:-9] for f in os.listdir(folder) if f.endswith(".orig.txt")):
        problems = []
        ours, theirs = lines(os.path.join(folder, name + ".txt")), lines(os.path.join(folder, name + ".orig.txt"))
        if ours != theirs:
            for i in range(max(len(ours), len(theirs))):
                a = ours[i] if i < len(ours) else "<none>"
                b = theirs[i] if i < len(theirs) else "<none>"
                if a != b:
                    problems.append("line %d: ours %r, original %r" % (i + 1, a, b))
                    break
        ours_odt, theirs_odt = os.path.join(folder, name + ".odt"), os.path.join(folder, name + ".orig.odt")
        if os.path.exists(ours_odt) and os.path.exists(theirs_odt):
            (our_pages, our_notes), (their_pages, their_notes) = odt_facts(ours_odt), odt_facts(theirs_odt)
            if our_pages != their_pages:
                problems.append("page orientations: ours %s, original %s" % (our_pages, their_pages))
            if our_notes != their_notes:
                problems.append("footnotes and endnotes: ours %s, original %s" % (our_notes, their_notes))
        else:
            problems.append("no ODF form")
        print("%-28s %s" % (name, "; ".join(problems) if problems else "same"))
        failed = failed or bool(problems)
    return 1 if failed else 0


def corpus(folder, references, tools, minimum):
    sys.path.insert(0, tools)
    import textsim
    failed, excluded, unlike = [], [], []
    for name in sorted(f[:-9] for f in os.listdir(folder) if f.endswith(".orig.txt")):
        original = read_text(os.path.join(folder, name + ".orig.txt"))
        reference = os.path.join(references, name + ".ref.txt")
        unreadable = os.path.exists(reference) and textsim.ratio(original, read_text(reference)) < 0.85
        if unreadable:
            unlike.append(name)
        ours_path = os.path.join(folder, name + ".txt")
        score = textsim.ratio(read_text(ours_path), original) if os.path.exists(ours_path) else 0.0
        print("%-40s %.4f" % (name, score))
        if score >= minimum:
            continue
        if unreadable:
            excluded.append(name)
        else:
            failed.append(name)
    if excluded:
        print("not counted, the other program reads the original otherwise: " + " ".join(excluded))
    print("below %.2f: %s" % (minimum, " ".join(failed) if failed else "none"))
    print("the other program's text of the original differs from its reference: " + " ".join(unlike))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "features":
        sys.exit(features(sys.argv[2]))
    if len(sys.argv) >= 5 and sys.argv[1] == "corpus":
        minimum = float(sys.argv[sys.argv.index("--min") + 1]) if "--min" in sys.argv else 0.99
        sys.exit(corpus(sys.argv[2], sys.argv[3], sys.argv[4], minimum))
    sys.exit(__doc__)
