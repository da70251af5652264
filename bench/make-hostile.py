#!/usr/bin/env python3
"""Writes the hostile inputs that bench/README.md measures into a folder.

  many-parts.pptx    500 slides, each inflating to about 1 MB of empty elements
  same-part.pptx     10,000 slides that all name one such slide part
  sparse.ppt         a 1 GB sparse compound file whose directory chain spans it
  big-deck.pptx      a deck of 6,000 slides laid out as a presentation program saves them
  settings-65mb/     a settings folder (XDG_CONFIG_HOME) whose shared file holds 65 MB,
                     another program's value, with the program's own section after it
  settings-63mb/     the same, just under the 64 MB the settings store reads
  left-out.pptx      1,000 slides, each with groups nested 200 deep and a notes page
                     its relationships name but the package does not hold
  big-tables.pptx    999 slides, each a table of 1,000 cells of 60 characters
  big-flat.fodp      a 500 MB flat OpenDocument presentation, mostly inline pictures
  descriptors/       40 good decks of 50 slides, to read 16 at a time under `ulimit -n 12`

Usage: bench/make-hostile.py FOLDER
"""
import os
import struct
import sys
import zipfile

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
SLIDE_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml"
MAIN_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"
REL_SLIDE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide"
REL_LAYOUT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout"


def slide(inner):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld ' + NS +
            '><p:cSld><p:spTree>' + inner + '</p:spTree></p:cSld></p:sld>')


def text_box(text):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="2" name="t"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
            '<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>' + text +
            '</a:t></a:r></a:p></p:txBody></p:sp>')


def empty_elements(size):
    unit = '<p:x/>'
    return unit * (size // len(unit))


def write_pptx(path, slide_parts, refs, extra=()):
    """slide_parts: {name: xml}; refs: the slide part of each slide in order."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        types = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/ppt/presentation.xml" ContentType="' + MAIN_TYPE + '"/>']
        for name in slide_parts:
            types.append('<Override PartName="/ppt/slides/%s" ContentType="%s"/>' % (name, SLIDE_TYPE))
        types.append('</Types>')
        z.writestr('[Content_Types].xml', ''.join(types))
        z.writestr('_rels/.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/></Relationships>')
        ids = ''.join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, i + 10) for i in range(len(refs)))
        z.writestr('ppt/presentation.xml',
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation ' + NS +
                   '><p:sldIdLst>' + ids + '</p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/></p:presentation>')
        rels = ''.join('<Relationship Id="rId%d" Type="%s" Target="slides/%s"/>' % (i + 10, REL_SLIDE, r)
                       for i, r in enumerate(refs))
        z.writestr('ppt/_rels/presentation.xml.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + rels + '</Relationships>')
        for name, xml in slide_parts.items():
            z.writestr('ppt/slides/' + name, xml)
        for name, data in extra:
            z.writestr(name, data)


def many_parts(folder):
    body = slide(empty_elements(1000 * 1000))
    parts = {'slide%d.xml' % (i + 1): body for i in range(500)}
    write_pptx(os.path.join(folder, 'many-parts.pptx'), parts, list(parts))


def same_part(folder):
    body = slide(empty_elements(1000 * 1000))
    write_pptx(os.path.join(folder, 'same-part.pptx'), {'slide1.xml': body}, ['slide1.xml'] * 10000)


def big_deck(folder):
    count = 6000
    parts = {'slide%d.xml' % (i + 1): slide(text_box('Slide %d' % (i + 1))) for i in range(count)}
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%s" Target="../slideLayouts/slideLayout1.xml"/></Relationships>' % REL_LAYOUT)
    extra = [('ppt/slides/_rels/slide%d.xml.rels' % (i + 1), rels) for i in range(count)]
    extra.append(('ppt/slideLayouts/slideLayout1.xml', '<p:sldLayout ' + NS + '/>'))
    write_pptx(os.path.join(folder, 'big-deck.pptx'), parts, list(parts), extra)


REL_NOTES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide"


def nested_groups(depth, inner):
    for _ in range(depth):
        inner = ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="g"/><p:cNvGrpSpPr/><p:nvPr/>'
                 '</p:nvGrpSpPr><p:grpSpPr/>' + inner + '</p:grpSp>')
    return inner


def write_left_out_pptx(path, slides, depth):
    """A deck whose slides each hold a text box, then groups nested `depth`
    deep around one more, and name a notes page the package does not hold:
    read with --include, the notes and the members past the group limit are
    left out, the rest comes."""
    parts = {'slide%d.xml' % (i + 1):
             slide(text_box('Slide %d' % (i + 1)) + nested_groups(depth, text_box('deep')))
             for i in range(slides)}
    extra = [('ppt/slides/_rels/slide%d.xml.rels' % (i + 1),
              '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId2" Type="%s" Target="../notesSlides/notesSlide%d.xml"/>'
              '</Relationships>' % (REL_NOTES, i + 1))
             for i in range(slides)]
    write_pptx(path, parts, list(parts), extra)


def left_out(folder):
    # 200 levels: the XML of a part nests at most 256 elements deep, and a
    # slide past that cannot be read at all.
    write_left_out_pptx(os.path.join(folder, 'left-out.pptx'), 1000, 200)


def sparse_ppt(folder):
    """A compound file of 1 GB, all but its tables sparse: the allocation
    table chains every sector into the directory, so the directory seems to
    span the file, yet no entry names a Current User stream."""
    sector = 512
    size = 1 << 30
    sectors = size // sector - 1
    per_fat = sector // 4
    fat_sectors = (sectors + per_fat - 1) // per_fat
    # Table sectors come first (sector 0 on), then the extension (DIFAT)
    # sectors, then the directory from the next sector to the end.
    difat_per = per_fat - 1
    extra = max(0, fat_sectors - 109)
    difat_sectors = (extra + difat_per - 1) // difat_per
    fat_first = 0
    difat_first = fat_sectors
    dir_first = fat_sectors + difat_sectors
    FREE, END, FATSECT, DIFSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC
    with open(os.path.join(folder, 'sparse.ppt'), 'wb') as f:
        f.truncate(size)
        header = bytearray(512)
        header[0:8] = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])
        struct.pack_into('<HHHHH', header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
        struct.pack_into('<I', header, 0x2C, fat_sectors)
        struct.pack_into('<I', header, 0x30, dir_first)
        struct.pack_into('<I', header, 0x38, 4096)
        struct.pack_into('<III', header, 0x3C, END, 0, difat_first if difat_sectors else END)
        struct.pack_into('<I', header, 0x48, difat_sectors)
        for i in range(109):
            struct.pack_into('<I', header, 0x4C + 4 * i, fat_first + i if i < fat_sectors else FREE)
        f.seek(0)
        f.write(header)
        # The table itself, written in pieces.
        table = bytearray(fat_sectors * sector)
        for k in range(sectors):
            if k < fat_sectors:
                value = FATSECT
            elif k < dir_first:
                value = DIFSECT
            else:
                value = k + 1 if k + 1 < sectors else END
            struct.pack_into('<I', table, 4 * k, value)
        for k in range(sectors, fat_sectors * per_fat):
            struct.pack_into('<I', table, 4 * k, FREE)
        f.seek(sector * (1 + fat_first))
        f.write(table)
        # Extension sectors: the table sectors after the first 109.
        listed = list(range(109, fat_sectors))
        for d in range(difat_sectors):
            chunk = listed[d * difat_per:(d + 1) * difat_per]
            data = bytearray(sector)
            for i in range(difat_per):
                struct.pack_into('<I', data, 4 * i, chunk[i] if i < len(chunk) else FREE)
            struct.pack_into('<I', data, 4 * difat_per,
                             difat_first + d + 1 if d + 1 < difat_sectors else END)
            f.seek(sector * (1 + difat_first + d))
            f.write(data)
        # The root entry and one stream, "PowerPoint Document".
        def entry(name, kind, child=FREE, left=FREE, right=FREE, start=END, length=0):
            e = bytearray(128)
            raw = name.encode('utf-16-le') + b'\0\0'
            e[0:len(raw)] = raw
            struct.pack_into('<HBB', e, 0x40, len(raw), kind, 1)
            struct.pack_into('<III', e, 0x44, left, right, child)
            struct.pack_into('<IQ', e, 0x74, start, length)
            return e
        f.seek(sector * (1 + dir_first))
        f.write(entry('Root Entry', 5, child=1) + entry('PowerPoint Document', 2))


def big_settings(folder):
    """A shared settings file that another program has filled with one large
    value: over the 64 MB the settings store reads, and just under it."""
    for name, size in (('settings-65mb', 65 << 20), ('settings-63mb', 63 << 20)):
        path = os.path.join(folder, name, 'Quillfen')
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, 'Quillfen.ini'), 'wb') as f:
            f.write(b'[Other]\nCache=')
            f.write(b'x' * size)
            f.write(b'\n\n[Tabulon]\nExtension=pptx\nText1=;\n')


TABLE_URI = "http://schemas.openxmlformats.org/drawingml/2006/table"


def table_frame(rows, columns, text):
    """A table of rows x columns; text(row, column) gives each cell's text."""
    out = ['<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="3" name="T"/><p:cNvGraphicFramePr/>'
           '<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData uri="' + TABLE_URI +
           '"><a:tbl><a:tblGrid>', '<a:gridCol w="100"/>' * columns, '</a:tblGrid>']
    for r in range(rows):
        out.append('<a:tr h="100">')
        for c in range(columns):
            out.append('<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>' + text(r, c) +
                       '</a:t></a:r></a:p></a:txBody></a:tc>')
        out.append('</a:tr>')
    out.append('</a:tbl></a:graphicData></a:graphic></p:graphicFrame>')
    return ''.join(out)


def big_tables(folder):
    """999,000 table cells of 60 characters each, 1,000 to a slide."""
    count = 999
    filler = 'abcdefghijklmnopqrstuvwxyz' * 3

    def cell(s):
        return lambda r, c: ('s%03d r%03d c%02d ' % (s, r, c) + filler)[:60]
    parts = {'slide%d.xml' % (i + 1): slide(table_frame(100, 10, cell(i + 1)))
             for i in range(count)}
    write_pptx(os.path.join(folder, 'big-tables.pptx'), parts, list(parts))


ODF_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
          'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
          'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"')


def big_flat(folder):
    """A flat OpenDocument presentation of 500 MB: 500 slides, each a text
    box and a picture of about 1 MB held inline as base64 lines. A processing
    instruction after the declaration makes expat, not the scanner, read it."""
    line = ('QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo' * 3)[:76] + '\n'
    picture = line * (1_000_000 // len(line))
    with open(os.path.join(folder, 'big-flat.fodp'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<?bench a processing instruction?>\n'
                '<office:document ' + ODF_NS +
                ' office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">'
                '<office:body><office:presentation>\n')
        for i in range(500):
            f.write('<draw:page draw:name="page%d"><draw:frame svg:x="1cm" svg:y="1cm">'
                    '<draw:text-box><text:p>Slide %d</text:p></draw:text-box></draw:frame>'
                    '<draw:frame><draw:image><office:binary-data>\n' % (i + 1, i + 1))
            f.write(picture)
            f.write('</office:binary-data></draw:image></draw:frame></draw:page>\n')
        f.write('</office:presentation></office:body></office:document>\n')
def few_descriptors(folder):
    """40 good decks for a run whose threads outnumber the files it may open."""
    sub = os.path.join(folder, 'descriptors')
    os.makedirs(sub, exist_ok=True)
    for d in range(40):
        parts = {'slide%d.xml' % (i + 1): slide(text_box('Deck %d slide %d' % (d, i + 1)))
                 for i in range(50)}
        write_pptx(os.path.join(sub, 'deck%02d.pptx' % d), parts, list(parts))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for make in (many_parts, same_part, sparse_ppt, big_deck, big_settings, left_out,
                 big_tables, big_flat, few_descriptors):
        make(folder)
        print('made', make.__name__)


if __name__ == '__main__':
    main()
