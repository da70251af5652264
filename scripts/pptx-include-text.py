#!/usr/bin/env python3
"""Prints the text of .pptx-family decks with groups, tables and notes included,
read with nothing but the standard library: a second reading to hold the
engine's against (tabulon-import --include all --dump-text FILE).

Per slide: every top-level shape with a text frame gives its text; a group
gives its members at its place, recursively; a table gives its cells row by
row, left to right, a cell that a merge covers giving nothing; after the
slide's shapes, the body placeholders of its notes page. Each text is followed
by CR LF, paragraphs are separated by CR and line breaks are VT.

usage: pptx-include-text.py DECK [OUT]   (OUT: write the bytes there)
"""
import posixpath
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zipfile
from io import BytesIO

P = ("http://schemas.openxmlformats.org/presentationml/2006/main",
     "http://purl.oclc.org/ooxml/presentationml/main")
A = ("http://schemas.openxmlformats.org/drawingml/2006/main",
     "http://purl.oclc.org/ooxml/drawingml/main")
R = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
     "http://purl.oclc.org/ooxml/officeDocument/relationships")
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TABLE = ("http://schemas.openxmlformats.org/drawingml/2006/table",
         "http://purl.oclc.org/ooxml/drawingml/table")
UNDERSTOOD = set(P + A + R) | {
    "http://schemas.microsoft.com/office/powerpoint/2010/main",
    "http://schemas.microsoft.com/office/powerpoint/2012/main",
    "http://schemas.microsoft.com/office/drawing/2010/main",
    "urn:schemas-microsoft-com:vml",
}


def ns_of(tag):
    return tag[1:].split("}")[0] if tag.startswith("{") else ""


def local(tag):
    return tag.split("}")[-1]


def is_(el, namespaces, name):
    return ns_of(el.tag) in namespaces and local(el.tag) == name


class Package:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        self.names = {n.lower(): n for n in self.zip.namelist()}

    def has(self, part):
        return part.lower() in self.names

    def parse(self, part):
        """The root element, and the prefixes the part declares."""
        data = self.zip.read(self.names[part.lower()])
        prefixes = {}
        root = None
        for event, item in ET.iterparse(BytesIO(data), events=("start-ns", "start")):
            if event == "start-ns":
                prefixes.setdefault(item[0], item[1])
            elif root is None:
                root = item
        # iterparse builds the whole tree by the end
        return root, prefixes

    def rels(self, part):
        folder, name = posixpath.split(part)
        rels = posixpath.join(folder, "_rels", name + ".rels")
        if not self.has(rels):
            return []
        root, _ = self.parse(rels)
        out = []
        for r in root:
            if local(r.tag) != "Relationship" or r.get("TargetMode") == "External":
                continue
            out.append((r.get("Id"), r.get("Type", ""), resolve(part, r.get("Target", ""))))
        return out


def resolve(source, target):
    target = urllib.parse.unquote(target.split("#")[0]).replace("\\", "/")
    if target.startswith("/"):
        path = target
    else:
        path = posixpath.join(posixpath.dirname(source), target)
    return posixpath.normpath("/" + path).lstrip("/")


def text_body(body, slide_number):
    if body is None:
        return ""
    paragraphs = []
    for p in body:
        if not is_(p, A, "p"):
            continue
        s = ""
        for c in p:
            if is_(c, A, "r"):
                s += "".join(t.text or "" for t in c if is_(t, A, "t"))
            elif is_(c, A, "br"):
                s += "\v"
            elif is_(c, A, "fld"):
                if c.get("type") == "slidenum":
                    s += str(slide_number)
                else:
                    s += "".join(t.text or "" for t in c if is_(t, A, "t"))
        paragraphs.append(s)
    return "\r".join(paragraphs)


def table_cells(tbl, slide_number):
    """The texts of the cells no merge covers, row by row."""
    covered = set()
    out = []
    for r, tr in enumerate([e for e in tbl if is_(e, A, "tr")], start=1):
        for c, tc in enumerate([e for e in tr if is_(e, A, "tc")], start=1):
            if (r, c) in covered or tc.get("hMerge") in ("1", "true") or \
                    tc.get("vMerge") in ("1", "true"):
                continue
            width = int(tc.get("gridSpan", "1"))
            height = int(tc.get("rowSpan", "1"))
            for dr in range(height):
                for dc in range(width):
                    covered.add((r + dr, c + dc))
            body = next((e for e in tc if is_(e, A, "txBody")), None)
            out.append(text_body(body, slide_number))
    return out


def chosen(alternate, prefixes):
    for alt in alternate:
        if alt.tag == "{%s}Choice" % MC:
            required = alt.get("Requires", "").split()
            if required and all(prefixes.get(x) in UNDERSTOOD for x in required):
                return list(alt)
        elif alt.tag == "{%s}Fallback" % MC:
            return list(alt)
    return []


def shapes(tree, prefixes):
    """The shapes of a shape tree or group, alternatives resolved."""
    out = []
    for el in tree:
        if el.tag == "{%s}AlternateContent" % MC:
            out.extend(shapes(chosen(el, prefixes), prefixes))
        elif ns_of(el.tag) in P and local(el.tag) in (
                "sp", "grpSp", "graphicFrame", "pic", "cxnSp", "contentPart"):
            out.append(el)
    return out


def shape_texts(el, prefixes, slide_number):
    kind = local(el.tag)
    if kind == "sp":
        return [text_body(next((e for e in el if is_(e, P, "txBody")), None), slide_number)]
    if kind == "grpSp":
        texts = []
        for member in shapes(el, prefixes):
            texts += shape_texts(member, prefixes, slide_number)
        return texts
    if kind == "graphicFrame":
        for data in el.iter():
            if is_(data, A, "graphicData") and data.get("uri") in TABLE:
                return [t for tbl in data if is_(tbl, A, "tbl")
                        for t in table_cells(tbl, slide_number)]
    return []


def spTree(root):
    csld = next(e for e in root if is_(e, P, "cSld"))
    return next(e for e in csld if is_(e, P, "spTree"))


def deck_text(path):
    pkg = Package(path)
    main = next(t for _, ty, t in pkg.rels("") if ty.endswith("/officeDocument"))
    pres, _ = pkg.parse(main)
    first = int(pres.get("firstSlideNum", "1"))
    rels = {i: t for i, _, t in pkg.rels(main)}
    out = []
    lists = [e for e in pres if is_(e, P, "sldIdLst")]
    ids = [s for lst in lists for s in lst if is_(s, P, "sldId")]
    for index, sld in enumerate(ids):
        part = rels[next(v for k, v in sld.attrib.items() if ns_of(k) in R and local(k) == "id")]
        number = first + index
        root, prefixes = pkg.parse(part)
        for shape in shapes(spTree(root), prefixes):
            out += shape_texts(shape, prefixes, number)
        notes = [t for _, ty, t in pkg.rels(part) if ty.endswith("/notesSlide")]
        if notes:
            page, page_prefixes = pkg.parse(notes[0])
            for shape in shapes(spTree(page), page_prefixes):
                if local(shape.tag) != "sp":
                    continue
                ph = [e for nv in shape if is_(nv, P, "nvSpPr") for pr in nv
                      if is_(pr, P, "nvPr") for e in pr if is_(e, P, "ph")]
                if ph and ph[0].get("type") == "body":
                    out += shape_texts(shape, page_prefixes, number)
    return "".join(t + "\r\n" for t in out)


if __name__ == "__main__":
    data = deck_text(sys.argv[1]).encode("utf-8")
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)
