#!/usr/bin/env python3
"""Prints the text of .pptx-family decks with groups, tables, charts, SmartArt
and notes included, read with nothing but the standard library: a second
reading to hold the engine's against (tabulon-import --include all).

Per slide: every top-level shape with a text frame gives its text; a group
gives its members at its place, recursively; a table gives its cells row by
row, left to right, a cell that a merge covers giving nothing; a chart gives
its stored title, then its stored data cells row by row (row 1: the series'
names, column 1: the categories' labels); a SmartArt diagram gives its nodes
in outline order; after the slide's shapes, the body placeholders of its
notes page. Each text is followed by CR LF, paragraphs are separated by CR and
line breaks are VT (as --dump-text writes them).

With --records, prints one JSON object a text instead, with the fields of
tabulon-import's jsonl records but "file": slide, hidden, shape, placeholder,
kind, path, level, row, column and text (CR as LF).

usage: pptx-include-text.py [--records] DECK [OUT]   (OUT: write the bytes there)
"""
import json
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
CHART = ("http://schemas.openxmlformats.org/drawingml/2006/chart",
         "http://purl.oclc.org/ooxml/drawingml/chart")
DIAGRAM = ("http://schemas.openxmlformats.org/drawingml/2006/diagram",
           "http://purl.oclc.org/ooxml/drawingml/diagram")
C = CHART
DGM = DIAGRAM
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
    """The cells no merge covers, row by row: (row, column, text)."""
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
            out.append((r, c, text_body(body, slide_number)))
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


def child(el, namespaces, name):
    return next((e for e in el if is_(e, namespaces, name)), None) if el is not None else None


def path_to(el, namespaces, *names):
    for name in names:
        el = child(el, namespaces, name)
    return el


def attribute(el, namespaces, name):
    """The value of a namespaced attribute, whichever of `namespaces` it uses."""
    return next((v for k, v in el.attrib.items() if ns_of(k) in namespaces and local(k) == name),
                None)


def points(source):
    """The stored points of a category or value source: {idx: text}."""
    out = {}
    for pt in source if source is not None else ():
        if not is_(pt, C, "pt"):
            continue
        try:
            idx = int(pt.get("idx", ""))
        except ValueError:
            continue
        v = child(pt, C, "v")
        # A point without a value stores nothing.
        if idx < 0 or idx in out or v is None:
            continue
        out[idx] = v.text or ""
    return out


def data_points(holder):
    """The points of c:cat / c:val / c:xVal / c:yVal, whatever form stores them."""
    if holder is None:
        return {}
    for source in holder:
        name = local(source.tag) if ns_of(source.tag) in C else ""
        if name in ("strRef", "numRef"):
            return points(child(source, C, "strCache" if name == "strRef" else "numCache"))
        if name in ("strLit", "numLit"):
            return points(source)
        if name == "multiLvlStrRef":
            cache = child(source, C, "multiLvlStrCache")
            return points(child(cache, C, "lvl"))
    return {}


def series_name(ser):
    tx = child(ser, C, "tx")
    if tx is None:
        return None
    v = child(tx, C, "v")
    if v is not None:
        return v.text or ""
    name = points(path_to(tx, C, "strRef", "strCache")).get(0)
    return name


def chart_title(chart, slide_number):
    tx = path_to(chart, C, "title", "tx")
    if tx is None:
        return None
    rich = child(tx, C, "rich")
    if rich is not None:
        return text_body(rich, slide_number)
    cache = path_to(tx, C, "strRef", "strCache")
    if cache is not None:
        found = points(cache)
        return "".join(found[i] for i in sorted(found))
    return None


def chart_texts(space, slide_number):
    """A chart part's title (row and column None) and its data cells."""
    chart = child(space, C, "chart")
    out = []
    title = chart_title(chart, slide_number)
    if title is not None:
        out.append((None, None, title))
    plot = child(chart, C, "plotArea")
    series = [ser for kind in (plot if plot is not None else ()) for ser in kind
              if is_(ser, C, "ser")]
    cells = {}
    categories = None
    for s, ser in enumerate(series):
        # Scatter and bubble series hold x and y values where others hold
        # categories and values.
        cat = child(ser, C, "cat")
        val = child(ser, C, "val")
        name = series_name(ser)
        if name is not None:
            cells[(1, 2 + s)] = name
        # The categories are those of the first series that stores a label.
        if categories is None:
            found = data_points(cat if cat is not None else child(ser, C, "xVal"))
            if found:
                categories = found
        for idx, value in data_points(val if val is not None else child(ser, C, "yVal")).items():
            cells[(2 + idx, 2 + s)] = value
    for idx, label in (categories or {}).items():
        cells[(2 + idx, 1)] = label
    out += [(r, c, cells[(r, c)]) for r, c in sorted(cells)]
    return out


def diagram_texts(data, slide_number):
    """A SmartArt data model's nodes in outline order: (level, text). The
    outline is the tree of parent-of connections below the document point,
    children by their order at the parent, depth first; every point in it
    counts a level, but only content points (node, assistant) give text."""
    pts = {}
    doc = None
    for pt in (e for lst in data if is_(lst, DGM, "ptLst") for e in lst if is_(e, DGM, "pt")):
        kind = pt.get("type", "node")
        pts.setdefault(pt.get("modelId"), (kind, pt))
        if kind == "doc" and doc is None:
            doc = pt.get("modelId")
    children = {}
    for cxn in (e for lst in data if is_(lst, DGM, "cxnLst") for e in lst if is_(e, DGM, "cxn")):
        if cxn.get("type", "parOf") != "parOf":
            continue
        try:
            order = int(cxn.get("srcOrd", "0"))
        except ValueError:
            order = 0
        children.setdefault(cxn.get("srcId"), []).append((order, cxn.get("destId")))
    out = []
    seen = {doc}

    def walk(parent, level):
        for _, dest in sorted(children.get(parent, []), key=lambda c: c[0]):
            if dest in seen or dest not in pts:
                continue
            seen.add(dest)
            kind, pt = pts[dest]
            if kind in ("node", "asst"):
                out.append((level, text_body(child(pt, DGM, "t"), slide_number)))
            walk(dest, level + 1)

    if doc is not None:
        walk(doc, 1)
    return out


def frame_texts(el, ctx):
    """What a graphic frame holds: [(kind, row, column, level, text)]."""
    data = next((d for d in el.iter() if is_(d, A, "graphicData")), None)
    if data is None:
        return []
    uri = data.get("uri")
    if uri in TABLE:
        return [("table", r, c, None, t) for tbl in data if is_(tbl, A, "tbl")
                for r, c, t in table_cells(tbl, ctx.number)]
    if uri in CHART:
        ref = child(data, C, "chart")
        part = ctx.rels.get(attribute(ref, R, "id")) if ref is not None else None
        if part is None or not ctx.pkg.has(part):
            return []
        space, _ = ctx.pkg.parse(part)
        return [("chart", r, c, None, t) for r, c, t in chart_texts(space, ctx.number)]
    if uri in DIAGRAM:
        ids = child(data, DGM, "relIds")
        part = ctx.rels.get(attribute(ids, R, "dm")) if ids is not None else None
        if part is None or not ctx.pkg.has(part):
            return []
        model, _ = ctx.pkg.parse(part)
        return [("smartart", None, None, level, t) for level, t in diagram_texts(model, ctx.number)]
    return []


def shape_texts(el, ctx, path):
    """The records of one shape: [(kind, path, row, column, level, text)]."""
    kind = local(el.tag)
    member = "group" if path else None
    if kind == "sp":
        return [(member, path, None, None, None,
                 text_body(next((e for e in el if is_(e, P, "txBody")), None), ctx.number))]
    if kind == "grpSp":
        texts = []
        for i, m in enumerate(shapes(el, ctx.prefixes), 1):
            texts += shape_texts(m, ctx, (path or [ctx.shape]) + [i])
        return texts
    if kind == "graphicFrame":
        return [(k, path, r, c, level, t) for k, r, c, level, t in frame_texts(el, ctx)]
    return []


def placeholder(el):
    """The role of a top-level placeholder shape, or None."""
    nv = next((e for e in el if ns_of(e.tag) in P and local(e.tag).startswith("nv")), None)
    ph = path_to(nv, P, "nvPr", "ph")
    if ph is None:
        return None
    kind = ph.get("type", "obj")
    if kind in ("title", "ctrTitle"):
        return "title"
    if kind == "subTitle":
        return "subtitle"
    return "body" if kind in ("body", "obj") else "other"


def spTree(root):
    csld = next(e for e in root if is_(e, P, "cSld"))
    return next(e for e in csld if is_(e, P, "spTree"))


class Slide:
    def __init__(self, pkg, part, number, prefixes):
        self.pkg = pkg
        self.number = number
        self.prefixes = prefixes
        self.rels = {i: t for i, _, t in pkg.rels(part)}
        self.shape = 0


def record(slide, hidden, shape, role, kind, path, row, column, level, text):
    r = {"slide": slide}
    if hidden:
        r["hidden"] = True
    r["shape"] = shape
    if role:
        r["placeholder"] = role
    if kind:
        r["kind"] = kind
    if path:
        r["path"] = path
    if level is not None:
        r["level"] = level
    if row is not None:
        r["row"] = row
        r["column"] = column
    r["text"] = text
    return r


def deck_records(path):
    pkg = Package(path)
    main = next(t for _, ty, t in pkg.rels("") if ty.endswith("/officeDocument"))
    pres, _ = pkg.parse(main)
    first = int(pres.get("firstSlideNum", "1"))
    rels = {i: t for i, _, t in pkg.rels(main)}
    out = []
    lists = [e for e in pres if is_(e, P, "sldIdLst")]
    ids = [s for lst in lists for s in lst if is_(s, P, "sldId")]
    for index, sld in enumerate(ids):
        part = rels[attribute(sld, R, "id")]
        number = first + index
        root, prefixes = pkg.parse(part)
        hidden = root.get("show") in ("0", "false")
        ctx = Slide(pkg, part, number, prefixes)
        for position, shape in enumerate(shapes(spTree(root), prefixes), 1):
            ctx.shape = position
            role = placeholder(shape)
            for kind, where, row, column, level, text in shape_texts(shape, ctx, []):
                out.append(record(index + 1, hidden, position, None if where else role,
                                  kind, where, row, column, level, text))
        notes = [t for _, ty, t in pkg.rels(part) if ty.endswith("/notesSlide")]
        if notes:
            page, page_prefixes = pkg.parse(notes[0])
            for position, shape in enumerate(shapes(spTree(page), page_prefixes), 1):
                if local(shape.tag) != "sp":
                    continue
                ph = [e for nv in shape if is_(nv, P, "nvSpPr") for pr in nv
                      if is_(pr, P, "nvPr") for e in pr if is_(e, P, "ph")]
                if ph and ph[0].get("type") == "body":
                    body = next((e for e in shape if is_(e, P, "txBody")), None)
                    out.append(record(index + 1, hidden, position, None, "notes", None, None,
                                      None, None, text_body(body, number)))
    return out


def deck_text(path):
    return "".join(r["text"] + "\r\n" for r in deck_records(path))


if __name__ == "__main__":
    args = sys.argv[1:]
    as_records = args[:1] == ["--records"]
    if as_records:
        args = args[1:]
    if as_records:
        data = "".join(json.dumps(dict(r, text=r["text"].replace("\r", "\n")),
                                  ensure_ascii=False) + "\n"
                       for r in deck_records(args[0])).encode("utf-8")
    else:
        data = deck_text(args[0]).encode("utf-8")
    if len(args) > 1:
        with open(args[1], "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)
