#!/usr/bin/env python3
"""Every deck of tests/corpus, read by tabulon-import with --include all, against
an independent reading of the same file (scripts/*-include-text.py and
scripts/odp-texts.py: the standard library's zip and XML readers, or the
records read byte by byte): the same texts, in the same order, of the same kind
and at the same place, with the same placeholder roles and hidden-slide marks.
Chart and SmartArt texts are counted: a corpus that gives none of either
would leave them unchecked, and fails. Two decks written here from XML add
what the corpus holds nowhere (scatter charts, multi-level and literal
categories, titles from a cell, charts and SmartArt in groups, assistants,
hidden OpenDocument pages); for them the independent reading is also held
against the texts worked out by hand.

    include_corpus_test.py TABULON_IMPORT SOURCE_DIR
"""
import datetime
import difflib
import json
import pathlib
import subprocess
import sys
import tempfile
import zipfile

tabulon, source = sys.argv[1], pathlib.Path(sys.argv[2])
scripts = source / 'scripts'
corpus = source / 'tests' / 'corpus'
PPTX = {'.pptx', '.pptm', '.ppsx', '.ppsm', '.potx', '.potm'}
PPT = {'.ppt', '.pps', '.pot'}
ODP = {'.odp', '.otp', '.fodp'}


def run(*command):
    return subprocess.run(command, capture_output=True, check=False)


def records(deck):
    out = run(tabulon, '--include', 'all', '--format', 'jsonl', '-o', '-', str(deck))
    return [json.loads(line) for line in out.stdout.decode().splitlines()]


def text(t):
    # The jsonl output writes both CR and LF as \n: compare on that footing.
    return t.replace('\r', '\n')


def marks(r):
    """A record's placeholder role and hidden mark, as the readings write them."""
    out = ' ph=' + r['placeholder'] if 'placeholder' in r else ''
    return out + (' hidden' if r.get('hidden') else '')


def place_lines(recs):
    """Records as odp-texts.py writes its lines (SmartArt nodes with their level)."""
    lines = []
    for r in recs:
        kind = r.get('kind')
        if kind == 'notes':
            lines.append('%d/%d notes%s: %s' % (r['slide'], r['shape'], marks(r), text(r['text'])))
            continue
        where = '%d/%d' % (r['slide'], r['shape'])
        where += {'group': ' group', 'table': ' table', 'chart': ' chart',
                  'smartart': ' smartart'}.get(kind, '')
        if 'path' in r:
            where += ' ' + '.'.join(map(str, r['path']))
        if 'row' in r:
            where += ' r%dc%d' % (r['row'], r['column'])
        if 'level' in r:
            where += ' l%d' % r['level']
        lines.append(where + marks(r) + ': ' + text(r['text']))
    return lines


def ppt_lines(recs):
    # That reading writes today's date fields as 1/2/2024.
    today = datetime.date.today()
    today = '%d/%d/%d' % (today.month, today.day, today.year)
    lines = []
    for r in recs:
        where = '%d.%d' % (r['slide'], r['shape'])
        kind = r.get('kind')
        if kind == 'notes':
            where += ' n'
        elif kind == 'table':
            where += ' t%d,%d' % (r['row'], r['column'])
        elif kind == 'group':
            where += ' g/' + '/'.join(map(str, r['path']))
        where += marks(r)
        lines.append(where + ' ' + text(r['text']).replace(today, '1/2/2024'))
    return lines


def script_lines(script, deck, skip_header):
    out = run(sys.executable, str(scripts / script), str(deck))
    lines = out.stdout.decode().splitlines()[1 if skip_header else 0:]
    return [l.replace('\\r', '\n').replace('\\n', '\n').replace('\\v', '\v').replace('\\t', '\t')
            for l in lines]


def record_lines(recs):
    """Records as comparable lines: every field but the file's name."""
    return [json.dumps({k: v for k, v in r.items() if k not in ('file', 'file_bytes')},
                       ensure_ascii=False, sort_keys=True) for r in recs]


def dump_lines(data):
    return ['dump: ' + repr(t) for t in data.decode('utf-8', 'replace').split('\r\n')]


def show_difference(ours, theirs, names=('independent reading', 'tabulon-import')):
    diff = difflib.unified_diff(theirs, ours, *names, lineterm='', n=1)
    for line in list(diff)[:12]:
        print('    ' + line, file=sys.stderr)


def compare(deck):
    """Both readings of a deck as lines, and the independent reading's records
    of charts and SmartArt counted; None for a deck of no known kind."""
    suffix = deck.suffix.lower()
    counts = {'chart': 0, 'smartart': 0}
    if suffix in PPTX:
        # The bytes --dump-text writes, and the records with every field.
        dumped = run(tabulon, '--include', 'all', '--dump-text', str(deck)).stdout
        read = run(sys.executable, str(scripts / 'pptx-include-text.py'), str(deck)).stdout
        out = run(sys.executable, str(scripts / 'pptx-include-text.py'), '--records', str(deck))
        theirs_records = [json.loads(line) for line in out.stdout.decode().splitlines()]
        for r in theirs_records:
            if r.get('kind') in counts:
                counts[r['kind']] += 1
        return (dump_lines(dumped) + record_lines(records(deck)),
                dump_lines(read) + record_lines(theirs_records), counts, theirs_records)
    if suffix in ODP:
        theirs = script_lines('odp-texts.py', deck, True)
        counts['chart'] = sum(1 for l in theirs if l.split(':')[0].split()[1:2] == ['chart'])
        return place_lines(records(deck)), theirs, counts, theirs
    if suffix in PPT:
        theirs = script_lines('ppt-include-text.py', deck, False)
        return ppt_lines(records(deck)), theirs, counts, theirs
    return None


# Decks written here, from XML, for what the corpus holds nowhere: scatter
# charts, multi-level and literal categories, a title from a cell, an automatic
# title, series without names, missing points, charts and SmartArt inside
# groups, assistants and nested SmartArt nodes, hidden OpenDocument pages.
PML = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
       'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
       'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
CHART_URI = 'http://schemas.openxmlformats.org/drawingml/2006/chart'
DIAGRAM_URI = 'http://schemas.openxmlformats.org/drawingml/2006/diagram'


def rels(*targets):
    body = ''.join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (i, RELS, t, target)
                   for i, t, target in targets)
    return ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
            'relationships">%s</Relationships>' % body)


def nv(kind, ident, ph=''):
    return '<p:nv%sPr><p:cNvPr id="%d" name="s%d"/><p:cNv%sPr/><p:nvPr>%s</p:nvPr></p:nv%sPr>' % (
        kind, ident, ident, kind, ph, kind)


def sp(ident, text, ph=''):
    paras = ''.join('<a:p><a:r><a:t>%s</a:t></a:r></a:p>' % t for t in text.split('|'))
    return '<p:sp>%s<p:spPr/><p:txBody><a:bodyPr/>%s</p:txBody></p:sp>' % (
        nv('Sp', ident, ph), paras)


def frame(ident, uri, inner, ph=''):
    return ('<p:graphicFrame>%s<p:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></p:xfrm>'
            '<a:graphic><a:graphicData uri="%s">%s</a:graphicData></a:graphic></p:graphicFrame>'
            % (nv('GraphicFrame', ident, ph), uri, inner))


def chart_frame(ident, rid, ph=''):
    return frame(ident, CHART_URI, '<c:chart xmlns:c="%s" r:id="%s"/>' % (CHART_URI, rid), ph)


def smartart_frame(ident, rid, ph=''):
    return frame(ident, DIAGRAM_URI, '<dgm:relIds xmlns:dgm="%s" r:dm="%s" r:lo="%s" '
                 'r:qs="%s" r:cs="%s"/>' % (DIAGRAM_URI, rid, rid, rid, rid), ph)


def slide(shapes, show=''):
    return ('<p:sld %s%s><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/>'
            '<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%s</p:spTree></p:cSld></p:sld>'
            % (PML, show, ''.join(shapes)))


def pts(values, tag='c:pt'):
    return ''.join('<%s idx="%d"><c:v>%s</c:v></%s>' % (tag, i, v, tag) for i, v in values)


def chart(title, plot):
    return ('<c:chartSpace xmlns:c="%s" xmlns:a="http://schemas.openxmlformats.org/drawingml/'
            '2006/main"><c:chart>%s<c:plotArea><c:layout/>%s</c:plotArea></c:chart>'
            '</c:chartSpace>' % (CHART_URI, title, plot))


SCATTER = chart(
    '<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Scat</a:t></a:r><a:br/><a:r><a:t>ter'
    '</a:t></a:r></a:p><a:p><a:r><a:t>second</a:t></a:r></a:p></c:rich></c:tx></c:title>',
    '<c:scatterChart><c:ser><c:idx val="0"/><c:tx><c:strRef><c:f>S!A1</c:f><c:strCache>'
    '<c:pt idx="0"><c:v>X-Y</c:v></c:pt></c:strCache></c:strRef></c:tx>'
    '<c:xVal><c:numLit><c:ptCount val="2"/>' + pts([(0, '1'), (1, '2')]) + '</c:numLit></c:xVal>'
    '<c:yVal><c:numRef><c:f>S!B1</c:f><c:numCache><c:formatCode>General</c:formatCode>'
    + pts([(0, '10'), (2, '30')]) + '</c:numCache></c:numRef></c:yVal></c:ser>'
    '<c:ser><c:idx val="1"/><c:xVal><c:strLit>' + pts([(0, 'a'), (1, 'b')]) + '</c:strLit>'
    '</c:xVal><c:yVal><c:numLit>' + pts([(1, '5')]) + '</c:numLit></c:yVal></c:ser>'
    '</c:scatterChart>')

# Categories from the second series: the first has none.
MIXED = chart(
    '<c:title><c:overlay val="0"/></c:title>',
    '<c:barChart><c:ser><c:idx val="0"/><c:tx><c:v>Direct</c:v></c:tx>'
    '<c:val><c:numLit>' + pts([(0, '1.50'), (1, '2.0')]) + '</c:numLit></c:val></c:ser>'
    '</c:barChart><c:lineChart><c:ser><c:idx val="1"/><c:tx><c:strRef><c:f>S!C1</c:f>'
    '</c:strRef></c:tx><c:cat><c:multiLvlStrRef><c:f>S!A2:B3</c:f><c:multiLvlStrCache>'
    '<c:ptCount val="2"/><c:lvl>' + pts([(0, 'Q1'), (1, 'Q2')]) + '</c:lvl><c:lvl>'
    + pts([(0, '2024')]) + '</c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>'
    '<c:val><c:numRef><c:f>S!C2</c:f><c:numCache>' + pts([(0, '7')]) + '</c:numCache>'
    '</c:numRef></c:val></c:ser></c:lineChart>')

FROM_CELL = chart(
    '<c:title><c:tx><c:strRef><c:f>S!A1</c:f><c:strCache><c:pt idx="0"><c:v>From cell</c:v>'
    '</c:pt></c:strCache></c:strRef></c:tx></c:title>',
    '<c:pieChart><c:ser><c:idx val="0"/><c:tx><c:strRef><c:f>S!B1</c:f><c:strCache>'
    '<c:pt idx="0"><c:v>S</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strLit>'
    + pts([(0, 'only')]) + '</c:strLit></c:cat><c:val><c:numLit>' + pts([(0, ' 1 ')])
    + '</c:numLit></c:val></c:ser></c:pieChart>')


def diagram_point(ident, kind='', text=None):
    body = ''
    if text is not None:
        body = '<dgm:t><a:bodyPr/>%s</dgm:t>' % ''.join(
            '<a:p><a:r><a:t>%s</a:t></a:r></a:p>' % t for t in text.split('|'))
    return '<dgm:pt modelId="%s"%s>%s</dgm:pt>' % (ident, ' type="%s"' % kind if kind else '', body)


def connection(src, dest, order, kind=''):
    return '<dgm:cxn modelId="c%s%s" srcId="%s" destId="%s" srcOrd="%s"%s/>' % (
        src, dest, src, dest, order, ' type="%s"' % kind if kind else '')


# doc -> B (order 0) -> assistant C; doc -> A (order 10) -> E (no text);
# a presentation point hangs off A; F has no parent.
DIAGRAM = (
    '<dgm:dataModel xmlns:dgm="%s" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/'
    'main"><dgm:ptLst>' % DIAGRAM_URI
    + diagram_point('D', 'doc', '') + diagram_point('A', '', 'Al|pha')
    + diagram_point('B', 'node', 'Beta') + diagram_point('C', 'asst', 'Assist')
    + diagram_point('E') + diagram_point('F', '', 'Lost') + diagram_point('P', 'pres', 'Shown')
    + diagram_point('T', 'parTrans', 'Link') + '</dgm:ptLst><dgm:cxnLst>'
    + connection('D', 'A', '10') + connection('D', 'B', '0', 'parOf') + connection('B', 'C', '0')
    + connection('A', 'E', '0') + connection('A', 'P', '0', 'presOf')
    + connection('P', 'F', '0', 'presParOf') + '</dgm:cxnLst></dgm:dataModel>')

GROUP = ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="20" name="g"/><p:cNvGrpSpPr/><p:nvPr/>'
         '</p:nvGrpSpPr><p:grpSpPr/>%s</p:grpSp>')


def pptx_parts():
    ct = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
          'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
          '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.'
          'openxmlformats-officedocument.presentationml.presentation.main+xml"/>'
          + ''.join('<Override PartName="/ppt/slides/slide%d.xml" ContentType="application/vnd.'
                    'openxmlformats-officedocument.presentationml.slide+xml"/>' % n
                    for n in (1, 2))
          + ''.join('<Override PartName="/ppt/charts/chart%d.xml" ContentType="application/vnd.'
                    'openxmlformats-officedocument.drawingml.chart+xml"/>' % n for n in (1, 2, 3))
          + '<Override PartName="/ppt/diagrams/data1.xml" ContentType="application/vnd.'
          'openxmlformats-officedocument.drawingml.diagramData+xml"/></Types>')
    return {
        '[Content_Types].xml': ct,
        '_rels/.rels': rels(('rId1', 'officeDocument', 'ppt/presentation.xml')),
        'ppt/presentation.xml': '<p:presentation %s><p:sldIdLst><p:sldId id="256" r:id="rId1"/>'
                                '<p:sldId id="257" r:id="rId2"/></p:sldIdLst></p:presentation>'
                                % PML,
        'ppt/_rels/presentation.xml.rels': rels(('rId1', 'slide', 'slides/slide1.xml'),
                                                ('rId2', 'slide', 'slides/slide2.xml')),
        'ppt/slides/slide1.xml': slide([
            sp(2, 'T', '<p:ph type="ctrTitle"/>'),
            chart_frame(3, 'rId1', '<p:ph idx="1"/>'),
            GROUP % (sp(21, 'in group') + chart_frame(22, 'rId2') + smartart_frame(23, 'rId3')
                     + GROUP % sp(24, 'deeper')),
            smartart_frame(4, 'rId3', '<p:ph type="dgm" idx="2"/>'),
            sp(5, 'S', '<p:ph type="subTitle"/>'),
            sp(6, '7', '<p:ph type="sldNum" idx="3"/>'),
        ]),
        'ppt/slides/_rels/slide1.xml.rels': rels(('rId1', 'chart', '../charts/chart1.xml'),
                                                 ('rId2', 'chart', '../charts/chart2.xml'),
                                                 ('rId3', 'diagramData', '../diagrams/data1.xml')),
        'ppt/slides/slide2.xml': slide([sp(2, 'Hidden', '<p:ph type="title"/>'),
                                        chart_frame(3, 'rId1', '<p:ph type="body" idx="1"/>')],
                                       ' show="0"'),
        'ppt/slides/_rels/slide2.xml.rels': rels(('rId1', 'chart', '../charts/chart3.xml')),
        'ppt/charts/chart1.xml': SCATTER,
        'ppt/charts/chart2.xml': MIXED,
        'ppt/charts/chart3.xml': FROM_CELL,
        'ppt/diagrams/data1.xml': DIAGRAM,
    }


ODF = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
       'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
       'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
       'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
       'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
       'xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"')


def odf_cell(value=None, text=None, repeat=1):
    attrs = ' table:number-columns-repeated="%d"' % repeat if repeat > 1 else ''
    if value is not None:
        attrs += ' office:value-type="float" office:value="%s"' % value
    elif text:
        attrs += ' office:value-type="string"'
    return '<table:table-cell%s>%s</table:table-cell>' % (
        attrs, '<text:p>%s</text:p>' % text if text is not None else '')


def odf_chart(title, rows):
    """A chart sub-document: its title and its own table (header row first)."""
    head, *body = rows
    return ('<office:document-content %s><office:body><office:chart><chart:chart '
            'chart:class="chart:bar">%s<chart:plot-area/><table:table table:name="local-table">'
            '<table:table-header-rows><table:table-row>%s</table:table-row>'
            '</table:table-header-rows><table:table-rows>%s</table:table-rows></table:table>'
            '</chart:chart></office:chart></office:body></office:document-content>'
            % (ODF, title, ''.join(head), ''.join('<table:table-row>%s</table:table-row>'
                                                  % ''.join(r) for r in body)))


def odf_frame(inner, cls=''):
    attrs = ' presentation:class="%s"' % cls if cls else ''
    return '<draw:frame svg:width="1cm" svg:height="1cm"%s>%s</draw:frame>' % (attrs, inner)


def odf_object(name):
    return odf_frame('<draw:object xlink:href="./%s" xlink:type="simple"/>'
                     '<draw:image xlink:href="./ObjectReplacements/%s"/>' % (name, name))


def odp_parts():
    content = (
        '<office:document-content %s><office:automatic-styles>'
        '<style:style style:name="dp1" style:family="drawing-page">'
        '<style:drawing-page-properties presentation:visibility="hidden"/></style:style>'
        '<style:style style:name="dp2" style:family="drawing-page">'
        '<style:drawing-page-properties presentation:visibility="visible"/></style:style>'
        '</office:automatic-styles><office:body><office:presentation>'
        '<draw:page draw:name="p1" draw:style-name="dp1">%s%s</draw:page>'
        '<draw:page draw:name="p2" draw:style-name="dp2">%s%s%s%s</draw:page>'
        '</office:presentation></office:body></office:document-content>' % (
            ODF,
            odf_frame('<draw:text-box><text:p>H</text:p></draw:text-box>', 'title'),
            '<draw:g><draw:custom-shape><text:p>g</text:p></draw:custom-shape>%s</draw:g>'
            % odf_object('Object 1'),
            odf_frame('<draw:text-box><text:p>Sub</text:p></draw:text-box>', 'subtitle'),
            odf_frame('<draw:text-box><text:p>Body</text:p></draw:text-box>', 'outline'),
            odf_frame('<draw:object xlink:href="./Object 2" xlink:type="simple"/>', 'chart'),
            odf_frame('<draw:object xlink:href="./Object 3" xlink:type="simple"/>', 'object')))
    return {
        'mimetype': 'application/vnd.oasis.opendocument.presentation',
        'META-INF/manifest.xml':
            '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:'
            '1.0" manifest:version="1.3"><manifest:file-entry manifest:full-path="/" '
            'manifest:media-type="application/vnd.oasis.opendocument.presentation"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/'
            'xml"/></manifest:manifest>',
        'content.xml': content,
        # A title whose spaces collapse, a label column without a header.
        'Object 1/content.xml': odf_chart(
            '<chart:title><text:p>Chart  <text:span>title</text:span></text:p></chart:title>',
            [[odf_cell(), odf_cell(text='A'), odf_cell(text='B')],
             [odf_cell(text='r1'), odf_cell('1', '1.00'), odf_cell('2', '2')]]),
        # No title; repeated and empty cells; a value without its text.
        'Object 2/content.xml': odf_chart('', [
            [odf_cell(), odf_cell(text='S', repeat=2), odf_cell(text='')],
            [odf_cell(text=''), odf_cell('3'), odf_cell(text='', repeat=2)],
            [odf_cell(text='x'), odf_cell(text='', repeat=2), odf_cell('-4.5', '-4,5')]]),
        # An embedded object that is no chart.
        'Object 3/content.xml': '<office:document-content %s><office:body><office:text>'
                                '<text:p>not a chart</text:p></office:text></office:body>'
                                '</office:document-content>' % ODF,
    }


# A flat OpenDocument deck whose second page is hidden; LibreOffice turns it
# into a PowerPoint 97-2003 deck with a hidden slide.
FLAT = (
    '<?xml version="1.0" encoding="UTF-8"?><office:document %s '
    'office:mimetype="application/vnd.oasis.opendocument.presentation"><office:automatic-styles>'
    '<style:style style:name="dp1" style:family="drawing-page">'
    '<style:drawing-page-properties presentation:visibility="hidden"/></style:style>'
    '</office:automatic-styles><office:master-styles><style:master-page style:name="Default"/>'
    '</office:master-styles><office:body><office:presentation>'
    '<draw:page draw:name="one" draw:master-page-name="Default">%s</draw:page>'
    '<draw:page draw:name="two" draw:style-name="dp1" draw:master-page-name="Default">%s%s%s'
    '</draw:page></office:presentation></office:body></office:document>') % (
        ODF.replace(' office:version="1.3"', ''), *(
            '<draw:frame presentation:class="%s" svg:x="1cm" svg:y="%dcm" svg:width="10cm" '
            'svg:height="2cm"><draw:text-box><text:p>%s</text:p></draw:text-box></draw:frame>'
            % (cls, y, t) for cls, y, t in (('title', 1, 'Shown'), ('title', 1, 'Hidden'),
                                            ('subtitle', 4, 'Sub'), ('outline', 7, 'Body'))))

# The made decks as the independent reading must give them.
MADE_PPTX = [
    '1/1 ph=title: T', '1/2 chart ph=body: Scat\vter\nsecond', '1/2 chart r1c2 ph=body: X-Y',
    '1/2 chart r2c1 ph=body: 1', '1/2 chart r2c2 ph=body: 10', '1/2 chart r3c1 ph=body: 2',
    '1/2 chart r3c3 ph=body: 5', '1/2 chart r4c2 ph=body: 30', '1/3 group 3.1: in group',
    '1/3 chart 3.2 r1c2: Direct', '1/3 chart 3.2 r2c1: Q1', '1/3 chart 3.2 r2c2: 1.50',
    '1/3 chart 3.2 r2c3: 7', '1/3 chart 3.2 r3c1: Q2', '1/3 chart 3.2 r3c2: 2.0',
    '1/3 smartart 3.3 l1: Beta', '1/3 smartart 3.3 l2: Assist', '1/3 smartart 3.3 l1: Al\npha',
    '1/3 smartart 3.3 l2: ', '1/3 group 3.4.1: deeper', '1/4 smartart l1 ph=other: Beta',
    '1/4 smartart l2 ph=other: Assist', '1/4 smartart l1 ph=other: Al\npha',
    '1/4 smartart l2 ph=other: ', '1/5 ph=subtitle: S', '1/6 ph=other: 7',
    '2/1 ph=title hidden: Hidden', '2/2 chart ph=body hidden: From cell',
    '2/2 chart r1c2 ph=body hidden: S', '2/2 chart r2c1 ph=body hidden: only',
    '2/2 chart r2c2 ph=body hidden:  1 ']
MADE_ODP = [
    '1/1 ph=title hidden: H', '1/2 group 2.1 hidden: g', '1/2 chart 2.2 hidden: Chart title',
    '1/2 chart 2.2 r1c2 hidden: A', '1/2 chart 2.2 r1c3 hidden: B', '1/2 chart 2.2 r2c1 hidden: r1',
    '1/2 chart 2.2 r2c2 hidden: 1', '1/2 chart 2.2 r2c3 hidden: 2', '2/1 ph=subtitle: Sub',
    '2/2 ph=body: Body', '2/3 chart r1c2 ph=other: S', '2/3 chart r1c3 ph=other: S',
    '2/3 chart r2c2 ph=other: 3', '2/3 chart r3c1 ph=other: x', '2/3 chart r3c4 ph=other: -4.5']
MADE_FODP = ['1/1 ph=title: Shown', '2/1 ph=title hidden: Hidden', '2/2 ph=subtitle hidden: Sub',
             '2/3 ph=body hidden: Body']
# LibreOffice's notes pages left aside; it writes these frames as no placeholders.
MADE_PPT = ['1.1 Shown', '2.1 hidden Hidden', '2.2 hidden Sub', '2.3 hidden Body']


def write_package(path, parts):
    with zipfile.ZipFile(path, 'w') as z:
        for name, data in parts.items():
            # The OpenDocument media type comes first, stored.
            z.writestr(name, data, zipfile.ZIP_STORED if name == 'mimetype'
                       else zipfile.ZIP_DEFLATED)


failures = checked = 0
totals = {'chart': 0, 'smartart': 0}
for deck in sorted(corpus.rglob('*')):
    if not deck.is_file() or not (deck.parent / (deck.name + '.expected.txt')).exists():
        continue
    result = compare(deck)
    if result is None:
        continue
    ours, theirs, counts, _ = result
    checked += 1
    for kind in totals:
        totals[kind] += counts[kind]
    if ours != theirs:
        failures += 1
        print('FAIL: %s: the two readings differ' % deck.relative_to(corpus), file=sys.stderr)
        show_difference(ours, theirs)

print('include corpus: %d decks checked, %d differ; %d chart and %d SmartArt texts compared'
      % (checked, failures, totals['chart'], totals['smartart']))
if not totals['chart'] or not totals['smartart']:
    print('FAIL: the corpus gives no chart or no SmartArt text to compare', file=sys.stderr)

def convert_to_ppt(flat, folder):
    """LibreOffice's PowerPoint 97-2003 version of `flat`, or None without it."""
    command = ['soffice', '-env:UserInstallation=' + (folder / 'profile').as_uri(), '--headless',
               '--convert-to', 'ppt', '--outdir', str(folder), str(flat)]
    try:
        subprocess.run(command, capture_output=True, check=False, timeout=300)
    except (OSError, subprocess.TimeoutExpired):
        return None
    ppt = flat.with_suffix('.ppt')
    return ppt if ppt.exists() else None


with tempfile.TemporaryDirectory() as name:
    folder = pathlib.Path(name)
    made = []
    for name, parts, want in (('made.pptx', pptx_parts(), MADE_PPTX),
                              ('made.odp', odp_parts(), MADE_ODP)):
        write_package(folder / name, parts)
        made.append((folder / name, want))
    (folder / 'hidden.fodp').write_text(FLAT, encoding='utf-8')
    made.append((folder / 'hidden.fodp', MADE_FODP))
    ppt = convert_to_ppt(folder / 'hidden.fodp', folder)
    if ppt is None:
        print('made hidden.ppt: skipped, LibreOffice (soffice) cannot convert here')
    else:
        made.append((ppt, MADE_PPT))
    for deck, want in made:
        name = deck.name
        ours, theirs, counts, read = compare(deck)
        if deck.suffix == '.pptx':
            got = place_lines(read)
        elif deck.suffix == '.ppt':
            got = [l for l in theirs if ' n ' not in l]
        else:
            got = read
        if got != want:
            failures += 1
            print('FAIL: %s: the independent reading is not the one worked out by hand'
                  % name, file=sys.stderr)
            show_difference(got, want, ('worked out by hand', 'independent reading'))
        if ours != theirs:
            failures += 1
            print('FAIL: %s: the two readings differ' % name, file=sys.stderr)
            show_difference(ours, theirs)
        print('made %s: %d texts compared, %d of charts and %d of SmartArt'
              % (name, len(read), counts['chart'], counts['smartart']))

sys.exit(1 if failures or checked == 0 or not all(totals.values()) else 0)
