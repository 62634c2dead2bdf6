#!/usr/bin/python3
"""json_vs_page.py month|index PAGE JSON: checks that every figure of a
classic page of the English program is the JSON file's figure, written as
that page writes it (counts as they are, kilobytes "%.0f" of the bytes over
1024, shares "%3.02f%%" of the month's totals), and that every table of the
page is in the file with the same rows and names. Prints each difference and
the number of figures compared; exits 1 on a difference, else 0."""
import html
import json
import re
import struct
import sys

faults = []
compared = 0  # checks made
cells = 0     # cells of the rows compared


def check(where, got, want):
    global compared
    compared += 1
    if got != want:
        faults.append(f"{where}: the page has {got!r}, the file gives {want!r}")


def text_of(cell):
    return html.unescape(re.sub(r"<[^>]*>", "", cell)).strip()


def page_tables(page):
    """(heading, rows of cell texts) of each table of the page; a row holds
    its TD cells, or its TH cells when they hold figures (the index's
    totals); the rows of column headings are left out."""
    found = []
    for body in re.findall(r"<TABLE WIDTH=510.*?</TABLE>", page, re.S):
        heading = None
        rows = []
        for row in re.findall(r"<TR[^>]*>(.*?)</TR>", body, re.S):
            tds = re.findall(r"<TD[^>]*>(.*?)</TD>", row, re.S)
            ths = re.findall(r"<TH[^>]*>(.*?)</TH>", row, re.S)
            if heading is None and ths and "COLSPAN" in row.split(">")[0] + row:
                heading = text_of(ths[0])
                continue
            if tds:
                rows.append([text_of(c) for c in tds])
            elif re.search(r"<TH[^>]*ALIGN=right", row):  # the index's totals, not a heading
                rows.append(["TH"] + [text_of(t) for t in ths])
        found.append((heading or "", rows))
    return found


def pct(v, t):
    return 0.0 if v == 0 or t == 0 else v / t * 100.0


def share(v, t):
    return "%3.02f%%" % pct(v, t)


def kb(b):
    return "%.0f" % (b / 1024)


def single(x):
    """x in single precision, as the country table takes the bytes."""
    return struct.unpack("f", struct.pack("f", x))[0]


def compare_rows(name, got, want):
    global cells
    check(f"{name}: rows", len(got), len(want))
    for i, (g, w) in enumerate(zip(got, want)):
        check(f"{name}: row {i + 1}", g, w)
        cells += len(w)


def top_heading(name, heading, rows, total, what):
    shown = min(rows, total)
    check(f"{name}: heading", heading, f"Top {shown} of {total} {what}")


def month(page, doc):
    t = doc["totals"]
    days = doc["average_days"]
    tables = page_tables(page)
    by_what = {}
    for heading, rows in tables:
        m = re.match(r"Top \d+ of \d+ (.*)$", heading)
        key = m.group(1) if m else heading.split(" for ")[0]
        by_what[key] = (heading, rows)

    heading, rows = by_what.pop("Monthly Statistics")
    want = [["Total Hits", str(t["hits"])], ["Total Files", str(t["files"])],
            ["Total KBytes", kb(t["bytes"])], ["Total Unique Sites", str(t["sites"])],
            ["Total Unique URL's", str(t["urls"])]]
    if t["referrers"]:
        want.append(["Total Unique Referrers", str(t["referrers"])])
    if t["agents"]:
        want.append(["Total Unique User Agents", str(t["agents"])])
    want += [["Max Hits per Day", str(t["max_hits_per_day"])],
             ["Avg Hits per Day", str(t["avg_hits_per_day"])],
             ["Max Hits per Hour", str(t["max_hits_per_hour"])],
             ["Avg Hits per Hour", str(t["avg_hits_per_hour"])]]
    want += [[r["text"], str(r["hits"])] for r in doc["response_codes"]]
    compare_rows("totals", rows, want)

    heading, rows = by_what.pop("Daily Statistics")
    want = [[str(d["day"]), str(d["hits"]), share(d["hits"], t["hits"]), str(d["files"]),
             share(d["files"], t["files"]), str(d["sites"]), share(d["sites"], t["sites"]),
             kb(d["bytes"]), share(d["bytes"], t["bytes"])] for d in doc["days"]]
    compare_rows("days", rows, want)

    if "Hourly Statistics" in by_what:
        heading, rows = by_what.pop("Hourly Statistics")
        want = [[str(h["hour"]), str(h["hits"] // days), str(h["hits"]), share(h["hits"], t["hits"]),
                 str(h["files"] // days), str(h["files"]), share(h["files"], t["files"]),
                 "%.0f" % (h["bytes"] / days / 1024), kb(h["bytes"]), share(h["bytes"], t["bytes"])]
                for h in doc["hours"]]
        compare_rows("hours", rows, want)

    def rank(rows_in):
        return [str(i + 1) for i in range(len(rows_in))]

    tops = [
        ("sites", "Total Sites",
         lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), str(r["files"]),
                    share(r["files"], t["files"]), kb(r["bytes"]), share(r["bytes"], t["bytes"]), r["name"]]),
        ("urls", "Total URL's",
         lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), kb(r["bytes"]),
                    share(r["bytes"], t["bytes"]), r["name"]]),
        ("referrers", "Total Referrers", lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), r["name"]]),
        ("agents", "Total User Agents", lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), r["name"]]),
        ("countries", "Total Countries",
         lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), str(r["files"]),
                    share(r["files"], t["files"]), kb(r["bytes"]), share(single(r["bytes"]), t["bytes"]),
                    r["name"]]),
        ("not_found", "Total URL's Not Found",
         lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), r["name"], r["referrer"] or ""]),
    ] + [(key, what,
          lambda r: [str(r["hits"]), share(r["hits"], t["hits"]), str(r["files"]),
                     share(r["files"], t["files"]), kb(r["bytes"]), share(r["bytes"], t["bytes"]), r["name"]])
         for key, what in (("browsers", "Total Browsers"), ("systems", "Total Operating Systems"),
                           ("robots", "Total Robots"))]
    for key, what, cells in tops:
        table = doc.get(key)
        if table is None:
            check(f"{key}: on the page though not in the file", what in by_what, False)
            continue
        if not table["rows"] and key != "countries":
            check(f"{key}: a table without rows", what in by_what, False)
            continue
        heading, rows = by_what.pop(what)
        top_heading(key, heading, len(table["rows"]), table["total"], what)
        want = [[n] + cells(r) for n, r in zip(rank(table["rows"]), table["rows"])]
        compare_rows(key, rows, want)
    check("tables of the page that the file lacks", sorted(by_what), [])


def index(page, doc):
    tables = page_tables(page)
    check("index: tables", len(tables), 1)
    heading, rows = tables[0]
    check("index: heading", heading, "Summary by Month")
    names = ["January", "February", "March", "April", "May", "June", "July", "August",
             "September", "October", "November", "December"]
    want = [["%s %d" % (names[m["month"] - 1], m["year"] % 100), str(m["avg_hits_per_day"]),
             str(m["avg_files_per_day"]), str(m["sites"]), str(m["kbytes"]), str(m["files"]),
             str(m["hits"])] for m in doc["months"]]
    t = doc["totals"]
    want.append(["TH", "Totals", str(t["kbytes"]), str(t["files"]), str(t["hits"])])
    compare_rows("index", rows, want)


def main(argv):
    if len(argv) != 4 or argv[1] not in ("month", "index"):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[2], "rb") as f:
        page = f.read().decode("utf-8", "replace")  # as a browser reads it, U+FFFD for what is not UTF-8
    with open(argv[3], encoding="utf-8") as f:
        doc = json.load(f)
    (month if argv[1] == "month" else index)(page, doc)
    for f in faults:
        print(f)
    print(f"{compared} checks of {cells} cells, {len(faults)} differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
