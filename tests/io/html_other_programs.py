#!/usr/bin/env python3
"""Other programs read the HTML ZANT Editor writes: every corpus document is saved as HTML and read by
LibreOffice (plain-text export, all files in one call) or by a headless Chromium (the page's rendered
text); each must see the same text as ZANT Editor's own plain-text export of the document.

usage: html_other_programs.py --convert ZANT_CONVERT --corpus DIR --out DIR --program libreoffice|chromium
                              [--min 0.98] [--screenshots NAME ...]
Prints "skipped" and exits 0 when the program is not installed.
"""
import argparse, concurrent.futures, html, os, re, shutil, subprocess, sys

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--convert", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--program", choices=["libreoffice", "chromium"], required=True)
    ap.add_argument("--min", type=float, default=0.98)
    ap.add_argument("--screenshots", nargs="*", default=[])
    # Documents whose page shows text that the plain-text export leaves out (text boxes).
    ap.add_argument("--shown-not-plain", nargs="*", default=[])
    a = ap.parse_args()
    sys.path.insert(0, a.tools)
    import textsim
    exe = shutil.which("soffice" if a.program == "libreoffice" else "chromium")
    if exe is None:
        print(a.program + " skipped: not installed")
        return 0
    work = os.path.join(a.out, "html-" + a.program)
    shutil.rmtree(work, ignore_errors=True)
    pages = os.path.join(work, "pages")
    os.makedirs(pages)
    names = sorted(os.path.splitext(f)[0] for f in os.listdir(a.corpus) if f.endswith(".rtf"))
    ours = {}
    for n in names:
        src = os.path.join(a.corpus, n + ".rtf")
        txt = os.path.join(work, n + ".ours.txt")
        subprocess.run([a.convert, "--options=-codepage65001,", src, txt], check=True, capture_output=True)
        subprocess.run([a.convert, "--format", "HTML", src, os.path.join(pages, n + ".html")], check=True,
                       capture_output=True)
        ours[n] = textsim.read(txt)
    theirs = libreoffice(exe, work, pages, names) if a.program == "libreoffice" else chromium(exe, work, pages, names)
    failed = []
    total = 0.0
    for n in names:
        sim = textsim.ratio(ours[n], theirs.get(n, "")) if n in theirs else 0.0
        total += sim
        mark = "" if sim >= a.min else "   <-- below %.2f" % a.min
        print("%-40s %.4f%s" % (n, sim, mark))
        if sim < a.min and n not in a.shown_not_plain:
            failed.append(n)
    print("documents %d, mean similarity %.4f, below %.2f: %d" % (len(names), total / max(len(names), 1), a.min, len(failed)))
    if a.program == "chromium":
        screenshots(exe, a, work, pages)
    return 1 if failed else 0

def libreoffice(exe, work, pages, names):
    out = os.path.join(work, "lo")
    profile = "file://" + os.path.join(work, "lo-profile")
    files = [os.path.join(pages, n + ".html") for n in names]
    subprocess.run([exe, "-env:UserInstallation=" + profile, "--headless", "--infilter=HTML (StarWriter)",
                    "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out] + files,
                   capture_output=True, timeout=600)
    result = {}
    for n in names:
        path = os.path.join(out, n + ".txt")
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                result[n] = f.read()
    return result

# Shown to the browser: the page with a script that puts its rendered text in place of the body.
SCRIPT = "<script>document.body.textContent = document.body.innerText;</script>"

def chromium_args(exe, work, index):
    return [exe, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--allow-file-access-from-files",
            "--user-data-dir=" + os.path.join(work, "profile-%d" % index)]

def chromium(exe, work, pages, names):
    texts = os.path.join(work, "text-pages")
    os.makedirs(texts)
    def one(item):
        index, n = item
        with open(os.path.join(pages, n + ".html"), encoding="utf-8") as f:
            page = f.read()
        page = page.replace("</body>", SCRIPT + "</body>") if "</body>" in page else page + SCRIPT
        path = os.path.join(texts, n + ".html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(page)
        # A browser busy on a loaded machine may give up on a page: it gets three tries.
        for attempt in range(3):
            try:
                r = subprocess.run(chromium_args(exe, work, index % 4) + ["--dump-dom", "file://" + path],
                                   capture_output=True, timeout=120)
            except subprocess.TimeoutExpired:
                continue
            dom = r.stdout.decode("utf-8", "replace")
            m = re.search(r"<body[^>]*>(.*)</body>", dom, re.S)
            if m and SCRIPT not in dom:
                return n, html.unescape(re.sub(r"<[^>]*>", "", m.group(1)))
        return n, ""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return dict(pool.map(one, enumerate(names)))

def screenshots(exe, a, work, pages):
    shots = os.path.join(a.out, "test-artefacts")
    os.makedirs(shots, exist_ok=True)
    for n in a.screenshots:
        page = os.path.join(pages, n + ".html")
        if not os.path.exists(page):
            continue
        subprocess.run(chromium_args(exe, work, 9) + ["--window-size=900,1200", "--screenshot=" +
                       os.path.join(shots, n + "-chromium.png"), "file://" + page], capture_output=True, timeout=120)
        subprocess.run([a.convert, os.path.join(a.corpus, n + ".rtf"), os.path.join(shots, n + "-ours.png"),
                        "--page", "1"], capture_output=True, timeout=120)
        print("screenshot", os.path.join(shots, n + "-chromium.png"))

if __name__ == "__main__":
    sys.exit(main())
