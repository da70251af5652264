#!/usr/bin/env python3
"""The Python module against the driver, and the Dask example on 1 and 2
worker processes, over the generated decks (bench/README.md).

    PYTHONPATH=BUILD/python python3 bench/python_bench.py BUILD [DECKS] [RUNS]

DECKS defaults to BUILD/bench-corpus (made by tabulon_make_deck --bench 300
when missing); RUNS (default 5) rounds follow one warm-up round, each
command once per round in turn. Prints the median of each and the ratios.
Every reading takes --include all, single-threaded unless said otherwise.
"""
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    decks = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else build / 'bench-corpus')
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    source = pathlib.Path(__file__).resolve().parent.parent
    if not decks.exists():
        subprocess.run([str(build / 'bin' / 'tabulon_make_deck'), '--bench', '300', str(decks),
                        '20240115'], check=True)
    # The workers import the example's functions by name; the source tree
    # gets no compiled files.
    sys.dont_write_bytecode = True
    os.environ['PYTHONDONTWRITEBYTECODE'] = '1'
    sys.path.insert(0, str(source / 'examples'))
    os.environ['PYTHONPATH'] = os.pathsep.join(
        [str(source / 'examples'), os.environ.get('PYTHONPATH', '')])

    import tabulon  # noqa: E402
    import dask_extract  # noqa: E402
    from distributed import Client, LocalCluster  # noqa: E402

    files = sorted(str(p) for p in decks.iterdir() if p.suffix.lower() in dask_extract.EXTENSIONS)
    driver = str(build / 'bin' / 'tabulon-import')
    out = tempfile.mkdtemp()


    def module_read():
        for f in files:
            tabulon.read(f, include='all')


    def module_read_many():
        for _ in tabulon.read_many(files, jobs=1, include='all'):
            pass


    def driver_jsonl():
        subprocess.run([driver, '-j', '1', '--include', 'all', '--format', 'jsonl', '-o', '-']
                       + files, stdout=subprocess.DEVNULL, check=True)


    clusters = {}


    def dask_run(workers):
        def run():
            # A folder of its own each time: the same graph again could be
            # answered from results the cluster still holds.
            client = clusters[workers]
            dask_extract.run(files, tempfile.mkdtemp(dir=out), 'all', client)
        return run


    commands = {
        'driver jsonl -j 1': driver_jsonl,
        'tabulon.read': module_read,
        'tabulon.read_many jobs=1': module_read_many,
    }
    for workers in (1, 2):
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=':0')
        clusters[workers] = Client(cluster)
        commands['dask %d worker%s' % (workers, '' if workers == 1 else 's')] = dask_run(workers)

    times = {name: [] for name in commands}
    for round_ in range(runs + 1):
        for name, command in commands.items():
            started = time.perf_counter()
            command()
            if round_ > 0:
                times[name].append(time.perf_counter() - started)

    print('%d decks, %d rounds (medians)' % (len(files), runs))
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name, median in medians.items():
        print('  %-26s %7.3f s  %6.2f ms/deck' % (name, median, 1000 * median / len(files)))
    print('  tabulon.read / driver:       %.2f' % (medians['tabulon.read'] /
                                                     medians['driver jsonl -j 1']))
    print('  dask 2 workers speed-up:     %.2fx' % (medians['dask 1 worker'] /
                                                     medians['dask 2 workers']))
    for client in clusters.values():
        client.close()


if __name__ == '__main__':
    main()
