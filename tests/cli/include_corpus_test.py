#!/usr/bin/env python3
"""Every deck of tests/corpus, read by tabulon-import with --include all, against
an independent reading of the same file (scripts/*-include-text.py and
scripts/odp-texts.py: the standard library's zip and XML readers, or the
records read byte by byte): the same texts, in the same order, of the same kind
and at the same place, with the same placeholder roles and hidden-slide marks.
Chart and SmartArt texts are counted: a corpus that gives none of either
would leave them unchecked, and fails.

    include_corpus_test.py TABULON_IMPORT SOURCE_DIR
"""
import datetime
import difflib
import json
import pathlib
import subprocess
import sys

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


def odp_lines(recs):
    lines = []
    for r in recs:
        kind = r.get('kind')
        if kind == 'notes':
            lines.append('%d/%d notes%s: %s' % (r['slide'], r['shape'], marks(r), text(r['text'])))
            continue
        where = '%d/%d' % (r['slide'], r['shape'])
        where += {'group': ' group', 'table': ' table', 'chart': ' chart'}.get(kind, '')
        if 'path' in r:
            where += ' ' + '.'.join(map(str, r['path']))
        if 'row' in r:
            where += ' r%dc%d' % (r['row'], r['column'])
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


def show_difference(ours, theirs):
    diff = difflib.unified_diff(theirs, ours, 'independent reading', 'tabulon-import',
                                lineterm='', n=1)
    for line in list(diff)[:12]:
        print('    ' + line, file=sys.stderr)


failures = checked = 0
counts = {'chart': 0, 'smartart': 0}
for deck in sorted(corpus.rglob('*')):
    suffix = deck.suffix.lower()
    if not deck.is_file() or not (deck.parent / (deck.name + '.expected.txt')).exists():
        continue
    if suffix in PPTX:
        # The bytes --dump-text writes, and the records with every field.
        dumped = run(tabulon, '--include', 'all', '--dump-text', str(deck)).stdout
        read = run(sys.executable, str(scripts / 'pptx-include-text.py'), str(deck)).stdout
        ours = dump_lines(dumped) + record_lines(records(deck))
        out = run(sys.executable, str(scripts / 'pptx-include-text.py'), '--records', str(deck))
        theirs_records = [json.loads(line) for line in out.stdout.decode().splitlines()]
        theirs = dump_lines(read) + record_lines(theirs_records)
        for r in theirs_records:
            if r.get('kind') in counts:
                counts[r['kind']] += 1
    elif suffix in ODP:
        ours, theirs = odp_lines(records(deck)), script_lines('odp-texts.py', deck, True)
        counts['chart'] += sum(1 for l in theirs if l.split(':')[0].split()[1:2] == ['chart'])
    elif suffix in PPT:
        ours, theirs = ppt_lines(records(deck)), script_lines('ppt-include-text.py', deck, False)
    else:
        continue
    checked += 1
    if ours != theirs:
        failures += 1
        print('FAIL: %s: the two readings differ' % deck.relative_to(corpus), file=sys.stderr)
        show_difference(ours, theirs)

print('include corpus: %d decks checked, %d differ; %d chart and %d SmartArt texts compared'
      % (checked, failures, counts['chart'], counts['smartart']))
if not counts['chart'] or not counts['smartart']:
    print('FAIL: the corpus gives no chart or no SmartArt text to compare', file=sys.stderr)
sys.exit(1 if failures or checked == 0 or not all(counts.values()) else 0)
