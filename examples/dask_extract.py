#!/usr/bin/env python3
"""Extracts the text of many presentations with Dask, on one machine or a cluster.

    dask_extract.py [--workers N | --scheduler ADDRESS] [--include KINDS]
                    [--skip-hidden] [--partitions N] --output DIR PATH...

Each PATH is a presentation, a folder (every presentation below it: .pptx,
.ppt, .odp and their relatives) or a glob, on the local disk or at any URL
that fsspec reads (s3://bucket/decks/, gcs://..., https://...). The files
are spread over the partitions of a Dask bag; each partition is read through
tabulon.read and written to DIR as one shard of JSON Lines,
part-NNNNNNNN.jsonl (NNNNNNNN: the position of its first file in the list),
with the records of `tabulon-import --format jsonl` (the same fields, the
same values). DIR may be a URL as well; on a cluster it must be a place
every worker can write to.

--partitions N sets how many partitions (and shards) the files are spread
over; by default two for each worker, or as many as it takes to hold at
most 1,000 files each, whichever is more.

--workers N starts a local cluster of N worker processes (default: one per
processor); --scheduler ADDRESS uses a running distributed scheduler
(tcp://host:8786) instead. --include takes what tabulon-import --include
takes (tables, groups, notes, charts, smartart or all, comma-separated),
and --skip-hidden leaves out the slides hidden in the slide show, as there.

Files that cannot be read are listed on standard error, one line each, after
the run; the exit status is then 1.
"""
import argparse
import glob
import json
import os
import posixpath
import sys

import dask.bag
import fsspec
from distributed import Client, LocalCluster

import tabulon

EXTENSIONS = ('.ppt', '.pptx', '.pptm', '.pps', '.ppsx', '.ppsm',
              '.pot', '.potx', '.potm', '.odp', '.otp', '.fodp')
FILES_PER_SHARD = 1000


def is_url(argument):
    return '://' in argument and not argument.startswith('file://')


def presentations(argument):
    """The files that one PATH argument names, sorted. A local file keeps the
    name it was given by, so that the records' "file" is the driver's for the
    same argument."""
    if is_url(argument):
        fs, path = fsspec.core.url_to_fs(argument)
        if fs.isdir(path):
            found = [p for p in fs.find(path) if p.lower().endswith(EXTENSIONS)]
        else:
            found = [p for p in fs.expand_path(path) if fs.isfile(p)] or [path]
        return sorted(fs.unstrip_protocol(p) for p in found)
    if argument.startswith('file://'):
        argument = argument[len('file://'):]
    if os.path.isdir(argument):
        return sorted(os.path.join(root, name)
                      for root, _, names in os.walk(argument)
                      for name in names if name.lower().endswith(EXTENSIONS))
    if os.path.exists(argument):
        return [argument]
    # A glob, or a file that is not there: reading it names it in the failure.
    return sorted(glob.glob(argument)) or [argument]


# One encoder for every record: json.dumps with options makes a new one per call.
_ENCODER = json.JSONEncoder(ensure_ascii=False, check_circular=False)


def record_line(record):
    """One record as a line of JSON, as the driver writes it."""
    try:
        return _ENCODER.encode(record).encode('utf-8') + b'\n'
    except UnicodeEncodeError:
        # A lone surrogate, which UTF-8 cannot hold, is written as \\uXXXX.
        return json.dumps(record).encode('ascii') + b'\n'


def extract_partition(files, output, include, skip_hidden=False):
    """Reads the (position, path) pairs of one partition and writes their
    records as one shard; returns the failures' messages."""
    files = list(files)
    if not files:
        return []
    failures = []
    shard = posixpath.join(output, 'part-%08d.jsonl' % files[0][0])
    with fsspec.open(shard, 'wb') as out:
        for _, path in files:
            try:
                if is_url(path):
                    # Read into memory: the data never touches the worker's disk.
                    with fsspec.open(path, 'rb') as data:
                        records = tabulon.read(data.read(), include=include, name=path,
                                               skip_hidden=skip_hidden)
                else:
                    records = tabulon.read(path, include=include, skip_hidden=skip_hidden)
            except tabulon.ReadError as error:
                failures.append(error.message)
                continue
            except OSError as error:
                failures.append('%s cannot be read: %s' % (path, error))
                continue
            for record in records:
                out.write(record_line(record))
    return failures


def run(files, output, include, client, partitions=None, skip_hidden=False):
    """Extracts `files` into shards in `output` on `client`'s cluster; returns
    the failures' messages."""
    if not files:
        return []
    if partitions is None:
        # Two partitions a worker keep every worker busy while the last ones
        # finish; more only cost round trips to the scheduler. A large list
        # is cut finer, so that no shard holds more than FILES_PER_SHARD files.
        workers = max(1, len(client.scheduler_info()['workers']))
        partitions = max(2 * workers, -(-len(files) // FILES_PER_SHARD))
    partitions = max(1, min(partitions, len(files)))
    fs, path = fsspec.core.url_to_fs(output)
    fs.makedirs(path, exist_ok=True)
    bag = dask.bag.from_sequence(list(enumerate(files)), npartitions=partitions)
    failures = bag.map_partitions(extract_partition, output, include, skip_hidden)
    return client.compute(failures).result()


def main(argv=None):
    parser = argparse.ArgumentParser(
        description='Extract the text of presentations into JSON Lines shards with Dask.')
    where = parser.add_mutually_exclusive_group()
    where.add_argument('--workers', type=int, help='worker processes of a local cluster')
    where.add_argument('--scheduler', help='address of a running distributed scheduler')
    parser.add_argument('--include', default='',
                        help='tables, groups, notes, charts, smartart or all')
    parser.add_argument('--skip-hidden', action='store_true',
                        help='leave out the slides hidden in the slide show')
    parser.add_argument('--partitions', type=int,
                        help='partitions, and so shards (default: 2 per worker, '
                        'at most %d files each)' % FILES_PER_SHARD)
    parser.add_argument('--output', required=True, help='folder or URL for the shards')
    parser.add_argument('paths', nargs='+', metavar='PATH')
    args = parser.parse_args(argv)
    if args.workers is not None and args.workers < 1:
        parser.error('--workers takes a number from 1 up')

    kinds = [k for k in args.include.split(',') if k]
    if any(k not in ('tables', 'groups', 'notes', 'charts', 'smartart', 'all') for k in kinds):
        parser.error('--include takes tables, groups, notes, charts, smartart or all')

    files = [f for argument in args.paths for f in presentations(argument)]
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers or os.cpu_count(), threads_per_worker=1,
                               processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        failures = run(files, args.output, args.include, client, args.partitions,
                       args.skip_hidden)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    for message in failures:
        print('dask_extract: ' + message, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
