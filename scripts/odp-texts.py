#!/usr/bin/env python3
"""An independent reading of OpenDocument presentations (.odp, flat .fodp),
with the standard library only, to check the engine's reader against.

Prints every text with groups, tables and notes included, one line each:
"slide/shape[ group| table| notes][ path][ rRcC]: text" with CR shown as \\r,
VT as \\v and TAB as \\t; the order is the order of output (a slide's shapes
back to front, a group's members at its place, a table's cells row by row,
the notes page's body placeholders after the slide's shapes).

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
}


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


def shape_texts(e, slide, shape, path, lines):
    """The texts of one shape, with groups and tables included."""
    def where(kind, extra=''):
        s = '%d/%d%s' % (slide, shape, kind)
        if path:
            s += ' ' + '.'.join(map(str, path))
        return s + extra
    if e.tag in TEXT_SHAPES:
        lines.append(where('' if not path else ' group') + ': ' + '\r'.join(paragraphs(e, slide)))
    elif e.tag == q('draw:frame'):
        first = next((c for c in e if c.tag in FRAME_KNOWN), None)
        if first is not None and first.tag == q('draw:text-box'):
            lines.append(where('' if not path else ' group') + ': ' + '\r'.join(paragraphs(first, slide)))
        elif first is not None and first.tag == q('table:table'):
            for row, column, text in table_cells(first, slide):
                lines.append(where(' table', ' r%dc%d' % (row, column)) + ': ' + text)
    elif e.tag == q('draw:g'):
        members = z_sorted([c for c in e if is_shape(c)])
        top = path or [shape]
        for i, m in enumerate(members, 1):
            shape_texts(m, slide, shape, top + [i], lines)


def deck_lines(content):
    root = ET.fromstring(content)
    lines = []
    pages = root.findall('office:body/office:presentation/draw:page', NS)
    for slide, page in enumerate(pages, 1):
        shapes = z_sorted([c for c in page if is_shape(c)])
        for shape, e in enumerate(shapes, 1):
            shape_texts(e, slide, shape, [], lines)
        for notes in page.findall('presentation:notes', NS):
            for position, e in enumerate(z_sorted([c for c in notes if is_shape(c)]), 1):
                if e.tag != q('draw:frame') or e.get(q('presentation:class')) != 'notes':
                    continue
                first = next((c for c in e if c.tag in FRAME_KNOWN), None)
                if first is not None and first.tag == q('draw:text-box'):
                    lines.append('%d/%d notes: %s' % (slide, position, '\r'.join(paragraphs(first, slide))))
    return lines


def read(path):
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as z:
            return z.read('content.xml')
    with open(path, 'rb') as f:
        return f.read()


def main():
    for path in sys.argv[1:]:
        print('# ' + path)
        for line in deck_lines(read(path)):
            print(line.replace('\r', '\\r').replace('\v', '\\v').replace('\t', '\\t'))


if __name__ == '__main__':
    main()
