#!/usr/bin/env python3
"""Writes the contacts sheets the redaction runner shoots in an office
program: a flat spreadsheet document (.fods) per scheme and text size, and
items.tsv, the text of every filled cell with whether it holds personal data.

    bench/redaction/contact_sheets.py OUT_FOLDER

Sheets: light (white cells, the program's grid) and dark (dark-grey cells,
light text, thin grey borders), in Liberation Sans at 11, 13 and 16 px (the
sizes in points a 96 dpi screen shows at those pixels). The automatic
spelling check stays as the program ships it: on, so every address, link and
name it does not know carries its wave.
"""

import html
import os
import sys

HEADER = ["Name", "Company", "E-mail", "Phone", "Website", "Notes"]

# Rows 2 to 11, a section header on row 12, rows 13 to 24. A website cell
# given as a tuple is written as a hyperlink field rather than plain text.
PEOPLE = [
    ["Anna Berg", "Northwind Labs", "anna.berg@northwind-labs.net", "+1 201-555-0147",
     "https://northwind-labs.net/team", "Prefers mornings"],
    ["Jonas Keller", "Bluefin Audio", "j.keller@bluefin.io", "(415) 555-0198",
     "www.bluefin.io", "Sent the quote on Monday"],
    ["Hanna Weiss", "Kestrel Studio", "hanna_weiss@kestrel.com", "+44 20 7946 0958",
     "https://meet.example.org/j/8841-2290", "Call back after lunch"],
    ["Marco Rossi", "Vela Systems", "marco.rossi@vela-systems.com", "+49 30 901820",
     "https://vela-systems.com/contact", "Met at the fair in Lyon"],
    ["Priya Nair", "Orchid Health", "priya@orchid.com", "+91 98765 43210",
     "orchid.com/clinics", "Needs the signed contract"],
    ["Tom Becker", "Granite Works", "tom.becker+sales@granite.com", "+1 (312) 555-0117",
     ("https://granite.com/orders/7781", "https://granite.com/orders/7781"), "Invoice paid"],
    ["Lea Martin", "Atlas Freight", "lea.martin@atlas-freight.org", "+33 1 42 68 53 00",
     "https://hooks.atlas-freight.org/in/42", "Ask about the new depot"],
    ["Sven Olsen", "Fjord Design", "sven@fjord.org", "202.555.0161",
     "www.fjord.org/portfolio", "Out of office until Friday"],
    ["Mia Novak", "Lumen Books", "mia.novak@lumen-books.net", "+1 646-555-0182",
     "https://lumen-books.net", "Sample copies on the way"],
    ["Ravi Patel", "Copper Kettle", "ravi.patel@copperkettle.com", "+44 161 496 0753",
     "http://copperkettle.com/menu", "Likes short meetings"],
]
SECTION = ["Suppliers", "", "", "", "", "Reviewed in March"]
SUPPLIERS = [
    ["Clara Jung", "Pine Paper", "orders@pinepaper.net", "+49 89 2180 2333",
     "https://pinepaper.net/catalogue", "Delivers on Tuesdays"],
    ["Omar Haddad", "Sahara Tiles", "omar.haddad@sahara-tiles.org", "+1 718-555-0133",
     "www.sahara-tiles.org", "Samples arrived broken"],
    ["Eva Lindqvist", "North Star Print", "eva@northstarprint.org", "+46 8 123 456 78",
     "https://northstarprint.org/quote?id=5521", "Quote valid for 30 days"],
    ["Felix Braun", "Oak & Iron", "felix.braun@oakiron.io", "(212) 555-0176",
     ("https://oakiron.io/shop", "https://oakiron.io/shop"), "Discount agreed"],
    ["Nora Quinn", "Harbor Supply", "nora.quinn@harbor-supply.io", "+1 503-555-0109",
     "https://harbor-supply.io/track/LX-8831", "Tracking number in the mail"],
    ["Ivan Petrov", "Volga Metals", "i.petrov@volgametals.org", "+44 131 496 0210",
     "volgametals.org", "Prices go up in April"],
    ["Sara Costa", "Azul Textiles", "sara.costa@azultextiles.net", "+351 21 123 4567",
     "https://azultextiles.net/b2b/login", "New account manager"],
    ["Ben Carter", "Summit Tools", "ben.carter@summit-tools.io", "+1 303-555-0142",
     "www.summit-tools.io/support", "Warranty claim open"],
    ["Yuki Tanaka", "Sakura Imports", "yuki.tanaka@sakura-imports.com", "+81 3-1234-5678",
     "https://sakura-imports.com/jp", "Speaks English and German"],
    ["Lukas Meyer", "Alpen Foods", "lukas.meyer@alpenfoods.com", "+49 40 822 1904",
     "https://alpenfoods.com/orders", "Pays within two weeks"],
    ["Grace Obi", "Delta Logistics", "grace.obi@deltalogistics.net", "+1 404-555-0191",
     "https://deltalogistics.net/portal", "Pickup at the back gate"],
    ["Paul Dubois", "Loire Wines", "paul.dubois@loire-wines.org", "+33 2 41 88 12 34",
     "www.loire-wines.org", "Tasting booked for June"],
]
ROWS = [HEADER] + PEOPLE + [SECTION] + SUPPLIERS

# Which columns hold personal data: e-mail, phone, website.
PERSONAL_COLUMNS = {2, 3, 4}
# Column widths in average characters of the text size.
COLUMN_CHARS = [13, 15, 30, 16, 33, 26]

SIZES = [11, 13, 16]
SCHEMES = ["light", "dark"]


def cell_text(value):
    return value[0] if isinstance(value, tuple) else value


def document(scheme, px):
    points = px * 0.75
    dark = scheme == "dark"
    cell_props = ""
    text_color = ""
    if dark:
        cell_props = ('<style:table-cell-properties fo:background-color="#262a2e" '
                      'fo:border="0.06pt solid #4a4f55"/>')
        text_color = ' fo:color="#e3e6ea"'
    # A character averages about half the text size in pixels; 96 px an inch.
    columns = "".join(
        f'<style:style style:name="co{i}" style:family="table-column">'
        f'<style:table-column-properties style:column-width="{chars * px * 0.52 / 96:.3f}in"/></style:style>'
        for i, chars in enumerate(COLUMN_CHARS))
    styles = (
        f'<style:style style:name="ce" style:family="table-cell" style:parent-style-name="Default">'
        f'{cell_props}<style:text-properties{text_color}/></style:style>'
        f'<style:style style:name="hd" style:family="table-cell" style:parent-style-name="Default">'
        f'{cell_props}<style:text-properties{text_color} fo:font-weight="bold"/></style:style>')
    body = []
    for i in range(len(COLUMN_CHARS)):
        body.append(f'<table:table-column table:style-name="co{i}" table:default-cell-style-name="Default"/>')
    for r, row in enumerate(ROWS):
        header = row is HEADER or row is SECTION
        cells = []
        for value in row:
            style = "hd" if header else "ce"
            if cell_text(value) == "":
                cells.append(f'<table:table-cell table:style-name="{style}"/>')
                continue
            if isinstance(value, tuple):
                text, href = value
                inner = (f'<text:a xlink:href="{html.escape(href)}" xlink:type="simple">'
                         f'{html.escape(text)}</text:a>')
            else:
                inner = html.escape(value)
            cells.append(f'<table:table-cell table:style-name="{style}" office:value-type="string">'
                         f'<text:p>{inner}</text:p></table:table-cell>')
        body.append("<table:table-row>" + "".join(cells) + "</table:table-row>")
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="&apos;Liberation Sans&apos;"/></office:font-face-decls>
<office:styles>
<style:style style:name="Default" style:family="table-cell">
<style:text-properties style:font-name="Liberation Sans" fo:font-size="{points:g}pt" fo:language="en" fo:country="US"/>
</style:style>
</office:styles>
<office:automatic-styles>{columns}{styles}</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Contacts">
{"".join(body)}
</table:table></office:spreadsheet></office:body></office:document>
'''


def column_name(c):
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for scheme in SCHEMES:
        for px in SIZES:
            with open(os.path.join(out, f"sheet-{scheme}-{px}.fods"), "w", encoding="utf-8") as f:
                f.write(document(scheme, px))
    with open(os.path.join(out, "items.tsv"), "w", encoding="utf-8") as f:
        f.write("cell\tkind\ttext\n")
        for r, row in enumerate(ROWS):
            header = row is HEADER or row is SECTION
            for c, value in enumerate(row):
                text = cell_text(value)
                if not text:
                    continue
                kind = "personal" if c in PERSONAL_COLUMNS and not header else "plain"
                f.write(f"{column_name(c)}{r + 1}\t{kind}\t{text}\n")


if __name__ == "__main__":
    main()
