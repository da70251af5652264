"""examples/dask_extract.py on a local cluster of two worker processes, which
it starts itself or finds at a scheduler's address: the shards hold, between
them, exactly the driver's records for the same files, and a file that
cannot be read is named on standard error with exit status 1."""
import collections
import importlib.util
import json
import os
import pathlib
import shutil
import subprocess
import sys
from xml.sax.saxutils import escape

import pytest

SOURCE = pathlib.Path(os.environ['TABULON_SOURCE'])
DRIVER = os.environ['TABULON_IMPORT']


def deck_writer():
    spec = importlib.util.spec_from_file_location('make_hostile',
                                                  SOURCE / 'bench' / 'make-hostile.py')
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def generate(folder, count):
    """`count` small decks, each with a few slides of text boxes whose texts
    hold what JSON escapes and characters beyond ASCII."""
    m = deck_writer()
    for i in range(count):
        slides = {}
        for s in range(1 + i % 4):
            boxes = ''.join(m.text_box(escape('deck %d "slide" %d\tbox %d: caf\u00e9 \u2713' %
                                              (i, s, b)))
                            for b in range(1 + (i + s) % 3))
            slides['slide%d.xml' % (s + 1)] = m.slide(boxes)
        sub = folder / ('group%d' % (i % 3))
        sub.mkdir(exist_ok=True)
        m.write_pptx(sub / ('deck%03d.pptx' % i), slides, list(slides))


def multiset(lines):
    return collections.Counter(json.dumps(json.loads(l), sort_keys=True) for l in lines)


@pytest.fixture(params=['workers', 'scheduler'])
def where(request):
    """The example's options for a local cluster of two worker processes."""
    if request.param == 'workers':
        yield ['--workers', '2']
        return
    from distributed import LocalCluster
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=':0') as cluster:
        yield ['--scheduler', cluster.scheduler_address]


def test_local_cluster_gives_the_drivers_records(tmp_path, where):
    decks = tmp_path / 'decks'
    decks.mkdir()
    generate(decks, 60)
    corpus = SOURCE / 'tests' / 'corpus'
    # A deck with hidden slides, charts and SmartArt, which the run leaves
    # out and takes as the driver does.
    for sample in ['apache-poi/41246-2.ppt', 'odfdo/example.odp',
                   'apache-tika/testPPT_various2.pptx']:
        if (corpus / sample).exists():
            shutil.copyfile(corpus / sample, decks / pathlib.Path(sample).name)
    (decks / 'broken.pptx').write_bytes(b'PK\x03\x04 cut short')
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(decks)
                   for name in names)

    out = tmp_path / 'out'
    run = subprocess.run([sys.executable, str(SOURCE / 'examples' / 'dask_extract.py'),
                          *where, '--include', 'all', '--skip-hidden', '--output', str(out),
                          str(decks)], capture_output=True, text=True, check=False)
    assert run.returncode == 1, run.stderr
    broken = str(decks / 'broken.pptx')
    assert 'dask_extract: %s is damaged' % broken in run.stderr

    shards = sorted(out.glob('part-*.jsonl'))
    assert len(shards) == 4  # two partitions for each worker
    ours = [line for shard in shards for line in shard.read_text().splitlines()]
    driver = subprocess.run([DRIVER, '--include', 'all', '--skip-hidden', '--format', 'jsonl',
                             '-o', '-', '--']
                            + files, capture_output=True, text=True, check=False)
    assert broken in driver.stderr
    theirs = driver.stdout.splitlines()
    assert len(theirs) > 100
    assert multiset(ours) == multiset(theirs)
