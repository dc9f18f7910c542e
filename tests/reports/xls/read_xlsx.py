"""Reads what LibreOffice made of an .xls file in the XML spreadsheet format (.xlsx) and prints, as
JSON, what the conversion kept of each sheet's data validations and hyperlinks:

{"sheets": [{"validations": [{ATTRIBUTE: TEXT, "formula1": F, "formula2": F}],
             "hyperlinks": [{"ref": A1, "target": URL, "location": TEXT}]}]}

Usage: read_xlsx.py CONVERTED
"""
import json
import os
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE = "http://schemas.openxmlformats.org/package/2006/relationships"


def sheet_of(archive, name):
    root = ElementTree.fromstring(archive.read(name))
    rels_name = os.path.dirname(name) + "/_rels/" + os.path.basename(name) + ".rels"
    targets = {}
    if rels_name in archive.namelist():
        for rel in ElementTree.fromstring(archive.read(rels_name)).iter("{%s}Relationship" % PACKAGE):
            targets[rel.get("Id")] = rel.get("Target")
    validations = []
    for rule in root.iter("{%s}dataValidation" % MAIN):
        entry = dict(rule.attrib)
        for formula in ("formula1", "formula2"):
            element = rule.find("{%s}%s" % (MAIN, formula))
            entry[formula] = element.text if element is not None else None
        validations.append(entry)
    hyperlinks = []
    for link in root.iter("{%s}hyperlink" % MAIN):
        hyperlinks.append({"ref": link.get("ref"), "target": targets.get(link.get("{%s}id" % RELATIONSHIPS)),
                           "location": link.get("location")})
    return {"validations": validations, "hyperlinks": hyperlinks}


def main(converted):
    with zipfile.ZipFile(converted) as archive:
        names = sorted((n for n in archive.namelist() if n.startswith("xl/worksheets/sheet") and n.endswith(".xml")),
                       key=lambda n: int(n[len("xl/worksheets/sheet"):-len(".xml")]))
        print(json.dumps({"sheets": [sheet_of(archive, name) for name in names]}))


if __name__ == "__main__":
    main(sys.argv[1])
