#!/usr/bin/env python3
"""An independent reading of OpenDocument presentations (.odp, flat .fodp),
with the standard library only, to check the engine's reader against.

Prints every text with groups, tables, charts and notes included, one line
each: "slide/shape[ group| table| chart| notes][ path][ rRcC][ ph=ROLE][ hidden]:
text" with CR shown as \\r, VT as \\v and TAB as \\t; the order is the order
of output (a slide's shapes back to front, a group's members at its place, a
table's cells row by row, a chart's title and then its data cells row by row,
the notes page's body placeholders after the slide's shapes). ROLE is the
placeholder role of a top-level shape (title, subtitle, body or other, from
presentation:class); "hidden" marks the texts of a slide hidden in the show.

    scripts/odp-texts.py DECK...
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'presentation': 'urn:oasis:names:tc:opendocument:xmlns:presentation:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'dr3d': 'urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0',
    'chart': 'urn:oasis:names:tc:opendocument:xmlns:chart:1.0',
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'xlink': 'http://www.w3.org/1999/xlink',
}
ROLES = {'title': 'title', 'subtitle': 'subtitle', 'outline': 'body'}


def q(name):
    prefix, local = name.split(':')
    return '{%s}%s' % (NS[prefix], local)


TEXT_SHAPES = {q('draw:' + n) for n in (
    'custom-shape', 'rect', 'ellipse', 'circle', 'polygon', 'polyline',
    'regular-polygon', 'path', 'caption', 'measure')}
NO_TEXT = {q('draw:' + n) for n in ('line', 'connector', 'control', 'page-thumbnail')}
NO_TEXT.add(q('dr3d:scene'))
FRAME_KNOWN = {q('draw:' + n) for n in (
    'text-box', 'image', 'object', 'object-ole', 'plugin', 'applet', 'floating-frame')}
FRAME_KNOWN.add(q('table:table'))
SKIPPED_INLINE = {q('text:' + n) for n in (
    'note', 'note-body', 'ruby-text', 'number', 'tracked-changes')}


class Paragraph:
    def __init__(self, slide):
        self.slide = slide
        self.out = []
        self.pending = False

    def put(self, s):
        if self.pending:
            self.out.append(' ')
            self.pending = False
        self.out.append(s)

    def chars(self, s):
        # White space collapses to one space; none at the paragraph's ends.
        for i, word in enumerate(s.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ').split(' ')):
            if i > 0 and self.out:
                self.pending = True
            if word:
                self.put(word)

    def walk(self, e):
        if e.text:
            self.chars(e.text)
        for c in e:
            ns = c.tag.split('}')[0][1:]
            if c.tag == q('text:s'):
                try:
                    n = int(c.get(q('text:c'), '1'))
                except ValueError:
                    n = 1
                self.put(' ' * max(1, min(n, 1 << 16)))
            elif c.tag == q('text:tab'):
                self.put('\t')
            elif c.tag == q('text:line-break'):
                self.put('\v')
            elif c.tag == q('text:page-number'):
                self.put(str(self.slide))
            elif c.tag in SKIPPED_INLINE:
                pass
            elif ns in (NS['office'], NS['draw'], NS['dr3d'], NS['table']):
                pass
            else:
                self.walk(c)
            if c.tail:
                self.chars(c.tail)


def paragraphs(container, slide):
    out = []
    for c in container:
        if c.tag in (q('text:p'), q('text:h')):
            p = Paragraph(slide)
            p.walk(c)
            out.append(''.join(p.out))
        elif c.tag in (q('text:list'), q('text:list-item'), q('text:list-header'), q('text:section')):
            out.extend(paragraphs(c, slide))
    return out


def z_sorted(elements):
    keyed = []
    for i, e in enumerate(elements):
        z = e.get(q('draw:z-index'))
        keyed.append((int(z) if z is not None and z.lstrip('-').isdigit() else None, i, e))
    if any(k[0] is not None for k in keyed):
        keyed = sorted(keyed, key=lambda k: k[0] if k[0] is not None else k[1])
    return [k[2] for k in keyed]


def is_shape(e):
    return e.tag in TEXT_SHAPES or e.tag in NO_TEXT or e.tag in (q('draw:frame'), q('draw:g'))


def table_rows(container):
    rows = []
    for c in container:
        if c.tag == q('table:table-row'):
            rows.append(c)
        elif c.tag in (q('table:table-rows'), q('table:table-header-rows'), q('table:table-row-group')):
            rows.extend(table_rows(c))
    return rows


def table_cells(table, slide):
    rows = table_rows(table)
    cells = []
    row = 0
    for r in rows:
        repeat_rows = int(r.get(q('table:number-rows-repeated'), '1'))
        for _ in range(repeat_rows):
            row += 1
            column = 0
            for c in r:
                n = int(c.get(q('table:number-columns-repeated'), '1'))
                if c.tag == q('table:table-cell'):
                    text = '\r'.join(paragraphs(c, slide))
                    for _ in range(n):
                        column += 1
                        cells.append((row, column, text))
                elif c.tag == q('table:covered-table-cell'):
                    column += n
    return cells


def chart_texts(document, slide):
    """A chart sub-document's title (row 0) and the non-empty cells of its own
    table but the corner: [(row, column, text)]. A cell's value is its
    office:value when it has one (so an empty one leaves the cell out), else
    its text."""
    chart = document.find('office:body/office:chart/chart:chart', NS)
    if chart is None:
        return []
    out = []
    # A title is its paragraphs; a title element without one stores none.
    title = chart.find('chart:title', NS)
    if title is not None and paragraphs(title, slide):
        out.append((0, 0, '\r'.join(paragraphs(title, slide))))
    table = chart.find('table:table', NS)
    if table is None:
        return out
    row = 0
    for r in table_rows(table):
        for _ in range(int(r.get(q('table:number-rows-repeated'), '1'))):
            row += 1
            column = 0
            for c in r:
                n = int(c.get(q('table:number-columns-repeated'), '1'))
                if c.tag == q('table:table-cell'):
                    value = c.get(q('office:value'))
                    if value is None:
                        value = '\r'.join(paragraphs(c, slide))
                    for _ in range(n):
                        column += 1
                        if value and (row, column) != (1, 1):
                            out.append((row, column, value))
                elif c.tag == q('table:covered-table-cell'):
                    column += n
    return out


def sub_document(href, open_part):
    """The content of the package's sub-document that `href` names, or None."""
    if not href or ':' in href or href.startswith('/') or href.startswith('../'):
        return None
    name = href[2:] if href.startswith('./') else href
    data = open_part(name.rstrip('/') + '/content.xml')
    return ET.fromstring(data) if data is not None else None


def shape_texts(e, slide, shape, path, lines, open_part, marks=''):
    """The texts of one shape, with groups, tables and charts included;
    `marks` follows the place of each (the placeholder role, hidden)."""
    def where(kind, extra=''):
        s = '%d/%d%s' % (slide, shape, kind)
        if path:
            s += ' ' + '.'.join(map(str, path))
        return s + extra + marks + ': '
    if e.tag in TEXT_SHAPES:
        lines.append(where('' if not path else ' group') + '\r'.join(paragraphs(e, slide)))
    elif e.tag == q('draw:frame'):
        first = next((c for c in e if c.tag in FRAME_KNOWN), None)
        if first is not None and first.tag == q('draw:text-box'):
            lines.append(where('' if not path else ' group') + '\r'.join(paragraphs(first, slide)))
        elif first is not None and first.tag == q('table:table'):
            for row, column, text in table_cells(first, slide):
                lines.append(where(' table', ' r%dc%d' % (row, column)) + text)
        elif first is not None and first.tag == q('draw:object'):
            document = sub_document(first.get(q('xlink:href')), open_part)
            for row, column, text in chart_texts(document, slide) if document is not None else []:
                lines.append(where(' chart', ' r%dc%d' % (row, column) if row else '') + text)
    elif e.tag == q('draw:g'):
        members = z_sorted([c for c in e if is_shape(c)])
        top = path or [shape]
        hidden = ' hidden' if marks.endswith(' hidden') else ''
        for i, m in enumerate(members, 1):
            shape_texts(m, slide, shape, top + [i], lines, open_part, hidden)


def hidden_styles(root):
    """The names of the drawing-page styles that hide a page in the show."""
    out = set()
    for style in root.iter(q('style:style')):
        if style.get(q('style:family')) != 'drawing-page':
            continue
        props = style.find('style:drawing-page-properties', NS)
        if props is not None and props.get(q('presentation:visibility')) == 'hidden':
            out.add(style.get(q('style:name')))
    return out


def deck_lines(content, open_part=lambda name: None):
    root = ET.fromstring(content)
    styles = root.find('office:automatic-styles', NS)
    hiding = hidden_styles(styles) if styles is not None else set()
    lines = []
    pages = root.findall('office:body/office:presentation/draw:page', NS)
    for slide, page in enumerate(pages, 1):
        hidden = ' hidden' if page.get(q('draw:style-name')) in hiding else ''
        shapes = z_sorted([c for c in page if is_shape(c)])
        for shape, e in enumerate(shapes, 1):
            role = e.get(q('presentation:class'))
            role = ' ph=' + ROLES.get(role, 'other') if role is not None else ''
            shape_texts(e, slide, shape, [], lines, open_part, role + hidden)
        for notes in page.findall('presentation:notes', NS):
            for position, e in enumerate(z_sorted([c for c in notes if is_shape(c)]), 1):
                if e.tag != q('draw:frame') or e.get(q('presentation:class')) != 'notes':
                    continue
                first = next((c for c in e if c.tag in FRAME_KNOWN), None)
                if first is not None and first.tag == q('draw:text-box'):
                    lines.append('%d/%d notes%s: %s' % (slide, position, hidden,
                                                        '\r'.join(paragraphs(first, slide))))
    return lines


def read(path):
    """The content of a deck, and a way to the package's other parts."""
    if zipfile.is_zipfile(path):
        z = zipfile.ZipFile(path)
        names = set(z.namelist())
        return z.read('content.xml'), lambda name: z.read(name) if name in names else None
    with open(path, 'rb') as f:
        return f.read(), lambda name: None


def main():
    for path in sys.argv[1:]:
        print('# ' + path)
        for line in deck_lines(*read(path)):
            print(line.replace('\r', '\\r').replace('\v', '\\v').replace('\t', '\\t'))


if __name__ == '__main__':
    main()
