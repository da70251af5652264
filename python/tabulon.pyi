"""The text of presentations (.pptx, .ppt, .odp and their relatives) as records.

Each record is a dict, the same as a line of ``tabulon-import --format jsonl``.
"""

import os
from typing import Any, Iterable, Iterator, Optional, Union

# A file's name: `name` of read() may be bytes as well.
_Name = Union[str, bytes, os.PathLike]
# A path to read: bytes are a file's contents (read()), never a path.
_Path = Union[str, os.PathLike]
_Include = Union[str, Iterable[str]]

# A record: "file": str, "file_bytes": str (only for a name that is not UTF-8:
# its bytes, base64), "slide": int, "hidden": bool (True, only on a slide
# hidden in the show), "shape": int, "placeholder": str ("title", "subtitle",
# "body" or "other"; only for a top-level placeholder), "kind": str ("group",
# "table", "notes", "chart" or "smartart"; absent for a top-level shape),
# "path": list[int] (inside a group), "level": int (a SmartArt node), "row":
# int and "column": int (a table cell or chart data cell), "text": str.
Record = dict[str, Any]

__version__: str
"""The version, the same as ``tabulon-import --version`` gives."""

class ReadError(Exception):
    """A presentation could not be read."""

    path: Any
    """The file as it was given (for data in memory, its name)."""
    message: str
    """What is wrong, naming the file."""

class RecordIterator(Iterator[Record]):
    def __iter__(self) -> RecordIterator: ...
    def __next__(self) -> Record: ...

def read(
    source: Union[_Path, bytes, bytearray, memoryview],
    include: _Include = (),
    name: Optional[_Name] = None,
    *,
    skip_hidden: bool = False,
) -> list[Record]:
    """The records of one presentation, from a path (str or os.PathLike) or
    from the file's contents (any bytes-like object; bytes are never a path)."""

def read_many(
    paths: Iterable[_Path],
    jobs: Optional[int] = None,
    include: _Include = (),
    *,
    skip_hidden: bool = False,
) -> RecordIterator:
    """The records of many presentations in the order given, read ahead on threads.

    Each path is a str or os.PathLike; a bytes-like item raises TypeError (pass
    os.fsdecode(path) or a pathlib.Path). On KeyboardInterrupt no further file
    is started."""
