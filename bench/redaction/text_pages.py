#!/usr/bin/env python3
"""Writes the pages the redaction runner shoots in a text editor and in web
browsers, with the items each shows:

    bench/redaction/text_pages.py OUT_FOLDER

  notes.txt, notes-items.tsv: notes as a text editor shows them, a line each,
      personal lines (addresses, links, phones, a key, a path, a postal
      address) between plain ones (a heading, a version, a chat line, an
      invoice number);
  page-<scheme>-<px>.html, page-items.tsv: a team directory, light and dark,
      at 11 px (Liberation Sans), 13 px (DejaVu Sans) and 16 px (Liberation
      Serif), its links drawn as links.
"""

import html
import os
import sys

NOTES = [
    ("plain", "Project notes"),
    ("plain", "Version 2.4.1 released on 12 March"),
    ("plain", "[10:03] Tom: Meeting moved to Thursday afternoon"),
    ("personal", "Contact: anna.berg@northwind-labs.example"),
    ("plain", "Invoice INV-2024-0193"),
    ("personal", "Call Jonas on +1 201-555-0147 before noon"),
    ("plain", "The release checklist is in the shared folder"),
    ("personal", "Agenda: https://meet.example.org/j/8841-2290"),
    ("plain", "Remember to water the plants"),
    ("personal", "Backup key: 9F2C-41AB-77D0-E3C5"),
    ("plain", "Lunch with the design team on Friday"),
    ("personal", "Send the report to priya@orchid.example"),
    ("personal", "Files are under /home/mia/projects/atlas/reports"),
    ("plain", "Quarterly review went well"),
    ("personal", "Portal: www.summit-tools.example/support"),
    ("plain", "[11:42] Lea: I will bring the samples"),
    ("personal", "Support line (415) 555-0198"),
    ("plain", "Weekly sync notes are attached"),
    ("personal", "Shipping to 221 Baker Street, London NW1 6XE"),
    ("plain", "Thanks for the quick turnaround"),
]

DIRECTORY = [
    ("plain", "Team directory"),
    ("plain", "Updated every Monday by the office manager"),
    ("personal", "Anna Berg, anna.berg@northwind-labs.example"),
    ("personal", "Phone: +1 201-555-0147"),
    ("plain", "Jonas Keller leads the audio team"),
    ("personal", "Meeting room: https://meet.example.org/j/8841-2290"),
    ("plain", "Version 2.4.1 released on 12 March"),
    ("personal", "Write to priya@orchid.example for the contract"),
    ("plain", "[10:03] Tom: Meeting moved to Thursday afternoon"),
    ("personal", "Portal: www.summit-tools.example/support"),
    ("plain", "Invoice INV-2024-0193"),
    ("personal", "Support line (415) 555-0198"),
    ("plain", "The release checklist is in the shared folder"),
    ("personal", "Docs: https://lumen-books.example/handbook/start"),
    ("plain", "Lunch with the design team on Friday"),
    ("personal", "Sven Olsen, sven@fjord.example, +44 20 7946 0958"),
    ("plain", "Quarterly review went well"),
]
# The lines whose text after ": " is a link, and where it leads.
LINKS = {5: "https://meet.example.org/j/8841-2290", 9: "http://www.summit-tools.example/support",
         13: "https://lumen-books.example/handbook/start"}
FACES = [(11, "Liberation Sans"), (13, "DejaVu Sans"), (16, "Liberation Serif")]
SCHEMES = {"light": ("#ffffff", "#222222", "#0b57d0"), "dark": ("#1e1f22", "#dcdde0", "#8ab4f8")}


def write_items(path, items):
    with open(path, "w", encoding="utf-8") as f:
        f.write("line\tkind\ttext\n")
        for number, (kind, text) in enumerate(items, 1):
            f.write(f"{number}\t{kind}\t{text}\n")


def page(scheme, px, family):
    background, ink, link = SCHEMES[scheme]
    body = []
    for index, (_, text) in enumerate(DIRECTORY):
        if index == 0:
            body.append(f"<h1>{html.escape(text)}</h1>")
        elif index in LINKS:
            before, shown = text.split(": ", 1)
            body.append(f'<p>{html.escape(before)}: <a href="{LINKS[index]}">{html.escape(shown)}</a></p>')
        else:
            body.append(f"<p>{html.escape(text)}</p>")
    return (f'<!doctype html><html><head><meta charset="utf-8"><title>Directory</title><style>'
            f"body{{background:{background};color:{ink};font-family:'{family}';font-size:{px}px;margin:16px}}"
            f"p{{margin:0 0 {px // 2}px}} h1{{font-size:{px * 3 // 2}px;margin:0 0 {px}px}} a{{color:{link}}}"
            f"</style></head><body>{''.join(body)}</body></html>\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "notes.txt"), "w", encoding="utf-8") as f:
        f.write("".join(text + "\n" for _, text in NOTES))
    write_items(os.path.join(out, "notes-items.tsv"), NOTES)
    for scheme in SCHEMES:
        for px, family in FACES:
            with open(os.path.join(out, f"page-{scheme}-{px}.html"), "w", encoding="utf-8") as f:
                f.write(page(scheme, px, family))
    write_items(os.path.join(out, "page-items.tsv"), DIRECTORY)


if __name__ == "__main__":
    main()
