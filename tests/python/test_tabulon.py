"""The Python module against the driver: for every deck of tests/corpus the
records of tabulon.read, from the path and from the bytes, are those of
`tabulon-import --format jsonl`; read_many gives them in order whatever the
number of threads; failures raise tabulon.ReadError.

The environment names the driver (TABULON_IMPORT) and the source tree
(TABULON_SOURCE); the module is imported from the build tree (PYTHONPATH).
"""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import zipfile

import pytest

import tabulon

DRIVER = os.environ['TABULON_IMPORT']
CORPUS = pathlib.Path(os.environ['TABULON_SOURCE']) / 'tests' / 'corpus'
# Every deck of the corpus, the damaged ones included: every file but the
# reference texts and the provenance.
DECKS = sorted(str(p) for p in CORPUS.rglob('*')
               if p.is_file() and not p.name.endswith(('.txt', '.md')))


def readable(deck):
    try:
        return bool(tabulon.read(deck))
    except tabulon.ReadError:
        return False
INCLUDES = ['', 'all']


def driver(paths, include=''):
    """The driver's records of `paths` (one run), grouped by file, and its
    standard error."""
    command = [DRIVER, '--format', 'jsonl', '-o', '-']
    if include:
        command += ['--include', include]
    out = subprocess.run(command + ['--'] + [os.fsdecode(p) for p in paths],
                         capture_output=True, check=False)
    records = {}
    for line in out.stdout.decode().splitlines():
        record = json.loads(line)
        key = record['file']
        if 'file_bytes' in record:
            key = os.fsdecode(base64.b64decode(record['file_bytes']))
        records.setdefault(key, []).append(record)
    return records, out.stderr.decode(errors='replace')


@pytest.fixture(scope='module', params=INCLUDES)
def corpus(request):
    include = request.param
    records, errors = driver(DECKS, include)
    return include, records, errors


def test_corpus_decks_give_the_drivers_records(corpus):
    include, expected, errors = corpus
    assert len(DECKS) > 50
    read = failed = 0
    for deck in DECKS:
        data = pathlib.Path(deck).read_bytes()
        try:
            from_path = tabulon.read(deck, include=include)
        except tabulon.ReadError as error:
            # The driver fails on it too, in the same words: its line names
            # the path as given, then the problem.
            assert deck not in expected, deck
            assert error.path == deck
            full = os.path.abspath(deck)
            assert error.message.startswith(full + ' ') and error.message.endswith('.')
            problem = error.message[len(full) + 1:-1]
            assert 'tabulon-import: %s: %s' % (deck, problem) in errors, (deck, error.message)
            with pytest.raises(tabulon.ReadError) as from_bytes:
                tabulon.read(data, include=include, name=deck)
            assert from_bytes.value.path == deck
            failed += 1
            continue
        assert from_path == expected.get(deck, []), deck
        assert tabulon.read(data, include=include, name=deck) == from_path, deck
        read += 1
    assert read > 40 and failed > 0


def test_skip_hidden_leaves_out_what_the_driver_leaves_out():
    decks = [d for d in DECKS if readable(d)]
    command = [DRIVER, '--format', 'jsonl', '--include', 'all', '--skip-hidden', '--']
    out = subprocess.run(command + decks, capture_output=True, check=False).stdout.decode()
    expected = [json.loads(line) for line in out.splitlines()]
    records = list(tabulon.read_many(decks, include='all', skip_hidden=True))
    assert records == expected
    # The corpus has hidden slides, and they are what is left out.
    everything = list(tabulon.read_many(decks, include='all'))
    assert any(r.get('hidden') for r in everything)
    assert records == [r for r in everything if not r.get('hidden')]


@pytest.mark.parametrize('jobs', [1, 3, None])
def test_read_many_gives_the_records_in_order(jobs):
    decks = [d for d in DECKS if d.endswith(('.pptx', '.ppt', '.odp')) and readable(d)][:20]
    expected = [r for d in decks for r in tabulon.read(d, include='all')]
    assert list(tabulon.read_many(decks, jobs=jobs, include='all')) == expected


def test_read_many_goes_on_after_a_failure(tmp_path):
    good = next(d for d in DECKS if d.endswith('.pptx') and readable(d))
    missing = tmp_path / 'gone.pptx'
    records = tabulon.read_many([good, missing, pathlib.Path(good)], jobs=2)
    first = tabulon.read(good)
    assert [next(records) for _ in first] == first
    with pytest.raises(tabulon.ReadError) as error:
        next(records)
    assert error.value.path == missing
    assert str(missing) in error.value.message
    # The same deck again, named by a PathLike: the same records.
    assert list(records) == first
    assert list(records) == []


def test_a_name_that_is_not_utf8_is_given_exactly(tmp_path):
    deck = next(d for d in DECKS if d.endswith('.pptx') and readable(d))
    odd = os.path.join(os.fsencode(tmp_path), b'caf\xe9.pptx')
    shutil.copyfile(deck, odd)
    expected, _ = driver([odd])
    records = tabulon.read(os.fsdecode(odd))
    assert records and records == expected[os.fsdecode(odd)]
    assert records[0]['file'].endswith('caf\ufffd.pptx')
    assert base64.b64decode(records[0]['file_bytes']) == odd
    assert list(tabulon.read_many([os.fsdecode(odd)])) == records


@pytest.mark.parametrize('source, problem', [
    (b'', 'is not a presentation: it is empty'),
    (b'PK\x03\x04 cut short', 'is damaged'),
    (bytearray(b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1'), 'is damaged or cut short'),
    (memoryview(b'just some text'), 'is not a presentation'),
])
def test_data_that_is_no_presentation_raises_read_error(source, problem):
    with pytest.raises(tabulon.ReadError) as error:
        tabulon.read(source, name='mail/attachment.pptx')
    assert error.value.path == 'mail/attachment.pptx'
    assert error.value.message.startswith('mail/attachment.pptx ' + problem)
    assert str(error.value) == error.value.message
    with pytest.raises(tabulon.ReadError, match='^<bytes> '):
        tabulon.read(source)


def test_a_deck_encrypted_whole_raises_read_error_saying_so(tmp_path):
    manifest = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<manifest:manifest xmlns:manifest='
        '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
        '<manifest:file-entry manifest:full-path="encrypted-package"'
        ' manifest:media-type="application/vnd.oasis.opendocument.presentation">'
        '<manifest:encryption-data manifest:checksum-type="SHA256/1K"'
        ' manifest:checksum="AA=="/></manifest:file-entry></manifest:manifest>')
    deck = tmp_path / 'locked.odp'
    with zipfile.ZipFile(deck, 'w') as package:
        package.writestr('mimetype', 'application/vnd.oasis.opendocument.presentation')
        package.writestr('META-INF/manifest.xml', manifest)
        package.writestr('encrypted-package', bytes(1024))
    with pytest.raises(tabulon.ReadError) as error:
        tabulon.read(deck)
    assert error.value.message == f'{deck} is password-protected and cannot be read.'
    with pytest.raises(tabulon.ReadError,
                       match='^<bytes> is password-protected and cannot be read.$'):
        tabulon.read(deck.read_bytes())


def test_a_missing_file_raises_read_error_naming_it(tmp_path):
    missing = tmp_path / 'nowhere' / 'talk.odp'
    with pytest.raises(tabulon.ReadError) as error:
        tabulon.read(missing)
    assert error.value.path is missing
    assert error.value.message.startswith(str(missing) + ' cannot be opened')


def test_version_is_the_drivers():
    driver = subprocess.run([DRIVER, '--version'], capture_output=True, text=True, check=True)
    assert driver.stdout == 'tabulon-import %s\n' % tabulon.__version__


def test_wrong_arguments_raise_the_usual_errors():
    deck = next(d for d in DECKS if readable(d))
    with pytest.raises(ValueError, match="unknown kind 'pictures'"):
        tabulon.read(deck, include='tables,pictures')
    with pytest.raises(TypeError):
        tabulon.read(deck, include=[1])
    with pytest.raises(TypeError):
        tabulon.read(42)
    with pytest.raises(TypeError):
        tabulon.read(deck, name='other.pptx')
    with pytest.raises(ValueError):
        tabulon.read_many([deck], jobs=0)
    for one in [deck, os.fsencode(deck), pathlib.Path(deck)]:
        with pytest.raises(TypeError):
            tabulon.read_many(one)
    assert tabulon.read(deck, include=['tables', 'groups', 'notes', 'charts,smartart']) == \
        tabulon.read(deck, include='all')


def test_bytes_are_contents_never_a_path(tmp_path):
    deck = next(d for d in DECKS if d.endswith('.pptx') and readable(d))
    data = pathlib.Path(deck).read_bytes()
    assert tabulon.read(data, name=deck) == tabulon.read(deck)
    # A path held as bytes is no presentation's contents.
    with pytest.raises(tabulon.ReadError, match='^<bytes> is not a presentation'):
        tabulon.read(os.fsencode(deck))
    # read_many takes paths only; it says how to pass one held as bytes.
    for item in [os.fsencode(deck), bytearray(os.fsencode(deck)), memoryview(data)]:
        with pytest.raises(TypeError, match=r'os\.fsdecode\(path\)'):
            tabulon.read_many([deck, item])
    records = tabulon.read_many([pathlib.Path(deck), os.fsdecode(os.fsencode(deck))])
    assert list(records) == tabulon.read(deck) * 2


def test_ctrl_c_stops_read_many_handing_out_decks(tmp_path):
    """SIGINT to a process collecting read_many's records with list() ends it
    with KeyboardInterrupt long before it has read the whole list: no further
    deck is started, the reading threads finish the one each is on. The
    child counts the bytes it read (/proc/self/io) while in read_many."""
    import signal
    import sys
    import zipfile
    # Decks of many table cells, so that each takes a while to read.
    source = next(d for d in DECKS if d.endswith('.pptx') and readable(d))
    with zipfile.ZipFile(source) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    slide = next(n for n in parts if n.startswith('ppt/slides/slide') and n.endswith('.xml'))
    cell = ('<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>%s</a:t></a:r></a:p>'
            '</a:txBody></a:tc>')
    rows = ''.join('<a:tr h="1">' + ''.join(cell % ('r%dc%d' % (r, c)) for c in range(10)) +
                   '</a:tr>' for r in range(2000))
    table = ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="900" name="T"/>'
             '<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic>'
             '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
             '<a:tbl><a:tblGrid>' + '<a:gridCol w="1"/>' * 10 + '</a:tblGrid>' + rows +
             '</a:tbl></a:graphicData></a:graphic></p:graphicFrame>')
    parts[slide] = parts[slide].decode().replace('</p:spTree>', table + '</p:spTree>', 1).encode()
    first = tmp_path / 'deck0.pptx'
    with zipfile.ZipFile(first, 'w', zipfile.ZIP_STORED) as z:
        for name, data in parts.items():
            z.writestr(name, data)
    assert any(r.get('kind') == 'table' for r in tabulon.read(first, include='tables'))
    decks = [first]
    for i in range(1, 300):
        decks.append(tmp_path / ('deck%d.pptx' % i))
        os.link(first, decks[-1])
    child = (
        'import sys, tabulon\n'
        'def read_bytes():\n'
        '    with open("/proc/self/io") as io:\n'
        '        return int(next(l for l in io if l.startswith("rchar")).split()[1])\n'
        'start = read_bytes()\n'
        'print("reading", flush=True)\n'
        'try:\n'
        '    list(tabulon.read_many(sys.argv[1:], jobs=4, include="tables"))\n'
        'except KeyboardInterrupt:\n'
        '    print(read_bytes() - start, flush=True)\n'
        '    raise\n')
    with subprocess.Popen([sys.executable, '-c', child] + [str(d) for d in decks],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as process:
        assert process.stdout.readline() == 'reading\n'
        # The child is under way once the time to read a few decks has passed.
        for _ in tabulon.read_many(decks[:4], jobs=1, include='tables'):
            pass
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=600)
    assert err.rstrip().endswith('KeyboardInterrupt'), err
    whole = first.stat().st_size * len(decks)
    assert int(out) < whole // 2, (int(out), whole)


def test_any_buffer_is_read_as_its_bytes_in_order():
    import array
    deck = next(d for d in DECKS if d.endswith('.pptx') and readable(d))
    data = pathlib.Path(deck).read_bytes()
    expected = tabulon.read(data, name=deck)
    # Strided views are read as bytes() reads them, never past their ends.
    assert tabulon.read(memoryview(data[::-1])[::-1], name=deck) == expected
    with pytest.raises(tabulon.ReadError):
        tabulon.read(memoryview(bytes(64 << 20))[::-1])
    padded = bytes(b for pair in zip(data, bytes(len(data))) for b in pair)
    assert tabulon.read(memoryview(padded)[::2], name=deck) == expected
    # A buffer of wider items is read as its bytes.
    if len(data) % 2 == 0:
        assert tabulon.read(array.array('H', data), name=deck) == expected


def test_a_name_holding_nul_is_refused_as_open_refuses_it(tmp_path):
    deck = next(d for d in DECKS if d.endswith('.pptx') and readable(d))
    with pytest.raises(ValueError, match='null'):
        tabulon.read(deck + '\x00.txt')
    for name in [deck + '\x00.txt', pathlib.PurePath(deck + '\x00.txt')]:
        with pytest.raises(ValueError, match='null'):
            list(tabulon.read_many([deck, name]))


def test_texts_beyond_the_basic_plane_and_paragraphs_as_the_driver(tmp_path):
    import importlib.util
    spec = importlib.util.spec_from_file_location(
        'make_hostile', pathlib.Path(os.environ['TABULON_SOURCE']) / 'bench' / 'make-hostile.py')
    m = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(m)
    paragraphs = ('<p:sp><p:nvSpPr><p:cNvPr id="3" name="b"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
                  '<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>one \U0001F600</a:t></a:r></a:p>'
                  '<a:p><a:r><a:t>two\t"\\"</a:t></a:r><a:br/><a:r><a:t>\u00e9\u4e2d</a:t></a:r>'
                  '</a:p></p:txBody></p:sp>')
    deck = tmp_path / 'plane.pptx'
    m.write_pptx(deck, {'slide1.xml': m.slide(m.text_box('\U0001F680 go') + paragraphs)},
                 ['slide1.xml'])
    expected, _ = driver([deck])
    records = tabulon.read(deck)
    assert records == expected[str(deck)]
    assert [r['text'] for r in records] == ['\U0001F680 go',
                                            'one \U0001F600\ntwo\t"\\"\v\u00e9\u4e2d']


def test_what_an_include_cannot_read_is_a_warning_in_the_drivers_words(tmp_path):
    import importlib.util
    import warnings
    spec = importlib.util.spec_from_file_location(
        'make_hostile', pathlib.Path(os.environ['TABULON_SOURCE']) / 'bench' / 'make-hostile.py')
    m = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(m)
    deck = tmp_path / 'no-notes.pptx'
    m.write_left_out_pptx(deck, slides=3, depth=70)
    expected, errors = driver([deck], include='all')
    line = errors.strip()
    assert line.startswith('tabulon-import: %s: left out ' % deck)
    for records in (lambda: tabulon.read(deck, include='all'),
                    lambda: tabulon.read(deck.read_bytes(), include='all', name=str(deck)),
                    lambda: list(tabulon.read_many([deck], include='all'))):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter('always')
            assert records() == expected[str(deck)]
        assert [(w.category, str(w.message)) for w in caught] == \
            [(RuntimeWarning, line[len('tabulon-import: '):])]
    # Without include nothing is left out, and nothing is said.
    with warnings.catch_warnings():
        warnings.simplefilter('error')
        assert tabulon.read(deck)
    # A warning made an error is raised.
    with warnings.catch_warnings():
        warnings.simplefilter('error')
        with pytest.raises(RuntimeWarning, match='left out'):
            tabulon.read(deck, include='notes')
