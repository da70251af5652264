// The Python module `tabulon`: the engine's readings of presentations as the
// records the driver's jsonl output writes, one dict per text.
//
// pybind11 comes before Qt: Qt's keyword macros would otherwise rewrite the
// Python headers' fields (the target builds with QT_NO_KEYWORDS as well).
#include <pybind11/pybind11.h>

#include <malloc.h>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/FileName.h"
#include "engine/ReadPresentation.h"
#include "engine/deck/Deck.h"
#include "engine/deck/DeckTexts.h"
#include "engine/deck/LeftOut.h"
#include "engine/deck/TextRecords.h"
#include "engine/run/ReadAhead.h"

namespace py = pybind11;

namespace tabulon::python {

namespace {

// tabulon.ReadError, made when the module is loaded.
PyObject* g_readError = nullptr;

// A str for UTF-16 text. A lone surrogate stays as it is: a file name's byte
// that is not UTF-8 (U+DC80 to U+DCFF) is then the same character os.fsdecode
// gives for it.
py::str Str(QStringView text) {
  const char16_t* units = text.utf16();
  bool surrogates = false;
  for (qsizetype i = 0; i < text.size() && !surrogates; ++i) {
    surrogates = QChar::isSurrogate(units[i]);
  }
  if (!surrogates) {
    // Every unit a character of its own: taken as they are, which is faster
    // than decoding.
    PyObject* str = PyUnicode_FromKindAndData(PyUnicode_2BYTE_KIND, units, text.size());
    if (str == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(str);
  }
  int order = -1;  // QString holds host order, little-endian on every target built
  PyObject* str = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units), text.size() * 2,
                                        "surrogatepass", &order);
  if (str == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(str);
}

// A path given as str, bytes or os.PathLike, as the program holds file names
// (`name` of read() may be bytes; a source or read_many's paths may not).
QString PathOf(py::handle path) {
  const py::bytes bytes = py::module_::import("os").attr("fsencode")(path);
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(bytes.ptr(), &data, &size) != 0) throw py::error_already_set();
  // A name holding NUL names no file: cut there, it would name another one.
  if (std::memchr(data, '\0', static_cast<std::size_t>(size)) != nullptr) {
    throw py::value_error("embedded null byte");
  }
  return FileNameFromBytes(QByteArrayView(data, static_cast<qsizetype>(size)));
}

// The kinds of `include`: a str as the driver's --include takes it ("tables,notes",
// "all"), or an iterable of such kinds.
// `skipHidden` leaves out the slides hidden in the show, as --skip-hidden does.
Include IncludeOf(py::handle include, bool skipHidden = false) {
  Include result;
  result.skipHidden = skipHidden;
  QStringList kinds;
  if (py::isinstance<py::str>(include)) {
    kinds = QString::fromStdString(include.cast<std::string>()).split(u',');
  } else {
    for (py::handle kind : include) {
      if (!py::isinstance<py::str>(kind)) {
        throw py::type_error(std::string("include: each kind is a str (") + IncludeKindList() +
                             ")");
      }
      kinds += QString::fromStdString(kind.cast<std::string>()).split(u',');
    }
  }
  for (const QString& kind : kinds) {
    // An empty str alone asks for nothing more.
    if (!AddIncludeKind(kind, result) && (!kind.isEmpty() || kinds.size() > 1)) {
      throw py::value_error("include: unknown kind '" + kind.toStdString() + "' (" +
                            IncludeKindList() + ")");
    }
  }
  return result;
}

// A deck's texts let go while its records are made are given back to the
// system each time this much more is let go: the records' strs come from
// Python's own pools, which never take what the C library keeps.
constexpr std::size_t kTrimEvery = 4 << 20;

// Builds each record as a dict (engine/deck/TextRecords.h has the fields).
// Each text of the deck is let go once its str is made, so that a deck's
// texts and its records are not held whole side by side.
class DictRecordWriter {
 public:
  // `deck` is the deck the records are made of; its slides are let go as
  // the records move past them.
  DictRecordWriter(py::list& out, Deck& deck) : out_(out), deck_(deck) {}

  void begin() { record_ = py::dict(); }
  void file(const TextRecordFile& file) {
    if (!name_) {
      name_ = Str(file.name);
      if (!file.bytes64.isEmpty()) {
        bytes64_ = py::str(file.bytes64.constData(), static_cast<std::size_t>(file.bytes64.size()));
      }
    }
    set("file", name_);
    if (bytes64_) set("file_bytes", bytes64_);
  }
  // Numbers past the few Python keeps one object of (slides, rows of large
  // tables) are made once for the deck's records, not once for each.
  void number(const char* name, int value) {
    if (std::strcmp(name, "slide") == 0) releaseSlidesBefore(value);
    if (value >= 0 && value <= 256) {
      set(name, py::int_(value));
      return;
    }
    auto found = numbers_.find(value);
    if (found == numbers_.end()) found = numbers_.emplace(value, py::int_(value)).first;
    set(name, found->second);
  }
  void word(const char* name, const char* value) { set(name, py::str(value)); }
  void flag(const char* name) { set(name, py::bool_(true)); }
  void numbers(const char* name, const std::vector<int>& values) {
    py::list list(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) list[i] = py::int_(values[i]);
    set(name, list);
  }
  // `value` lies in the deck that Records owns, so it may be let go here.
  void text(const char* name, const QString& value) {
    if (value.contains(u'\r')) {
      QString text = value;
      text.replace(u'\r', u'\n');
      set(name, Str(text));
    } else {
      set(name, Str(value));
    }
    QString& owned = const_cast<QString&>(value);
    if (owned.isDetached())
      released_ += sizeof(char16_t) * static_cast<std::size_t>(owned.capacity());
    owned = QString();
    if (released_ >= kTrimEvery) {
      released_ = 0;
      malloc_trim(0);
    }
  }
  void end() { out_.append(std::move(record_)); }

 private:
  // The records come slide by slide, so those before `slide` are made.
  void releaseSlidesBefore(int slide) {
    const auto end = std::min(static_cast<std::size_t>(slide - 1), deck_.slides.size());
    for (; releasedSlides_ < end; ++releasedSlides_) deck_.slides[releasedSlides_] = Slide();
  }

  // Sets a field; each name's str is made once for the deck's records.
  void set(const char* name, const py::object& value) {
    py::object* key = nullptr;
    for (auto& [known, str] : keys_) {
      if (known == name) key = &str;
    }
    if (key == nullptr) key = &keys_.emplace_back(name, py::str(name)).second;
    if (PyDict_SetItem(record_.ptr(), key->ptr(), value.ptr()) != 0) throw py::error_already_set();
  }

  py::list& out_;
  Deck& deck_;
  std::size_t releasedSlides_ = 0;
  py::dict record_;
  std::vector<std::pair<const char*, py::object>> keys_;
  py::object name_;
  py::object bytes64_;
  std::unordered_map<int, py::object> numbers_;
  std::size_t released_ = 0;  // bytes of text let go since the last trim
};

// The records of `deck`, which is used up: its texts, and then its slides,
// are let go as their records are made.
py::list Records(const QString& file, Deck& deck, const Include& include) {
  py::list records;
  DictRecordWriter writer(records, deck);
  WriteTextRecords(file, deck, include, writer);
  return records;
}

// Raises tabulon.ReadError for the failure being handled: `path` is what the
// caller named the file by, the message the reader's.
[[noreturn]] void RaiseReadError(py::handle path, const QString& description) {
  const py::str message = Str(DisplayName(description));
  py::object error = py::reinterpret_borrow<py::object>(g_readError)(message);
  error.attr("path") = path;
  error.attr("message") = message;
  PyErr_SetObject(g_readError, error.ptr());
  throw py::error_already_set();
}

// Warns (RuntimeWarning) of what the reading of `file` left out of the
// included kinds, in the words tabulon-import uses; the records of the rest
// are given all the same. A warning turned into an error is raised.
void WarnLeftOut(const QString& file, const Deck& deck) {
  if (deck.leftOut.empty()) return;
  const QByteArray message = DisplayName(DescribeLeftOut(file, deck.leftOut)).toUtf8();
  if (PyErr_WarnEx(PyExc_RuntimeWarning, message.constData(), 1) != 0) {
    throw py::error_already_set();
  }
}

// Reads with the GIL let go; a failure becomes tabulon.ReadError.
template <class Read>
Deck ReadReleased(py::handle path, Read&& read) {
  QString failure;
  {
    py::gil_scoped_release release;
    try {
      return std::forward<Read>(read)();
    } catch (const Failure& f) {
      failure = f.description();
    } catch (const std::bad_alloc&) {
      failure = QStringLiteral("Out of memory");
    }
  }
  RaiseReadError(path, failure);
}

py::list Read(py::object source, py::object include, py::object name, bool skipHidden) {
  const Include kinds = IncludeOf(include, skipHidden);
  if (PyObject_CheckBuffer(source.ptr()) != 0) {
    // Data in memory. A bytes object cannot change while it is read; any
    // other buffer is copied first.
    const QString displayName = name.is_none() ? QStringLiteral("<bytes>") : PathOf(name);
    const py::object subject = name.is_none() ? py::object(py::str("<bytes>")) : name;
    QByteArray copy;
    const char* data = nullptr;
    std::size_t size = 0;
    if (PyBytes_Check(source.ptr())) {
      data = PyBytes_AS_STRING(source.ptr());
      size = static_cast<std::size_t>(PyBytes_GET_SIZE(source.ptr()));
    } else {
      // Any other buffer is copied as its bytes in C order, whatever its
      // strides (a reversed or sliced memoryview, say), as bytes() would.
      Py_buffer view;
      if (PyObject_GetBuffer(source.ptr(), &view, PyBUF_FULL_RO) != 0) {
        throw py::error_already_set();
      }
      try {
        copy = QByteArray(static_cast<qsizetype>(view.len), Qt::Uninitialized);
      } catch (...) {
        PyBuffer_Release(&view);
        throw;
      }
      const int copied = PyBuffer_ToContiguous(copy.data(), &view, view.len, 'C');
      PyBuffer_Release(&view);
      if (copied != 0) throw py::error_already_set();
      data = copy.constData();
      size = static_cast<std::size_t>(copy.size());
    }
    Deck deck = ReadReleased(subject,
                             [&] { return ReadPresentationBytes(data, size, displayName, kinds); });
    WarnLeftOut(displayName, deck);
    return Records(displayName, deck, kinds);
  }
  if (!name.is_none()) throw py::type_error("read: name is for data in memory, not a path");
  const QString path = PathOf(source);
  Deck deck =
      ReadReleased(source, [&] { return ReadPresentation(path, QDate::currentDate(), kinds); });
  WarnLeftOut(path, deck);
  return Records(path, deck, kinds);
}

// Whether a signal handler raised an exception (Ctrl-C's KeyboardInterrupt)
// while the GIL was let go; the exception is then set for this thread.
bool Interrupted() {
  py::gil_scoped_acquire gil;
  return PyErr_CheckSignals() != 0;
}

// What read_many returns: the records of the decks in the order given, read
// ahead on threads.
class RecordIterator {
 public:
  RecordIterator(py::object paths, py::object jobs, py::object include, bool skipHidden)
      : include_(IncludeOf(include, skipHidden)) {
    // One path is not a list of paths (a str would give its characters).
    if (py::isinstance<py::str>(paths) || py::isinstance<py::bytes>(paths) ||
        py::hasattr(paths, "__fspath__")) {
      throw py::type_error("read_many: paths is an iterable of paths, not one path");
    }
    for (py::handle path : paths) {
      // Bytes are a file's contents to read(), so read_many takes none for a
      // path rather than read them in another sense.
      if (PyObject_CheckBuffer(path.ptr()) != 0) {
        throw py::type_error(
            "read_many: each path is a str or os.PathLike, not bytes; for a path held as "
            "bytes pass os.fsdecode(path) or a pathlib.Path, for a file's contents use read()");
      }
      given_.push_back(py::reinterpret_borrow<py::object>(path));
      files_.push_back(PathOf(path));
    }
    int threads = 0;
    if (!jobs.is_none()) {
      threads = jobs.cast<int>();
      if (threads < 1) throw py::value_error("read_many: jobs is at least 1");
    }
    ahead_.emplace(threads, QDate::currentDate(), include_);
  }

  ~RecordIterator() {
    // The reading threads stop and are waited for without holding up other
    // Python threads.
    py::gil_scoped_release release;
    ahead_.reset();
  }

  RecordIterator(const RecordIterator&) = delete;
  RecordIterator& operator=(const RecordIterator&) = delete;

  py::object next() {
    while (waiting_.empty()) {
      if (next_ > static_cast<int>(files_.size())) throw py::stop_iteration();
      const int position = next_++;
      const QString& path = files_[static_cast<std::size_t>(position - 1)];
      Deck deck;
      try {
        deck = ReadReleased(given_[static_cast<std::size_t>(position - 1)], [&] {
          ahead_->offer(position + 1, static_cast<int>(files_.size()),
                        [&](int p) { return files_[static_cast<std::size_t>(p - 1)]; });
          return ahead_->take(position, path, &Interrupted);
        });
      } catch (const ReadAhead::Interrupted&) {
        // The reading threads finish only the file each is on; the exception
        // a signal handler raised (KeyboardInterrupt) goes to the caller.
        // The file at `position` was not read: the next call starts there.
        next_ = position;
        throw py::error_already_set();
      }
      WarnLeftOut(path, deck);
      for (py::handle record : Records(path, deck, include_)) {
        waiting_.push_back(py::reinterpret_borrow<py::object>(record));
      }
    }
    py::object record = std::move(waiting_.front());
    waiting_.pop_front();
    return record;
  }

 private:
  const Include include_;
  std::vector<py::object> given_;
  std::vector<QString> files_;
  std::optional<ReadAhead> ahead_;
  int next_ = 1;  // the position read next, from 1
  std::deque<py::object> waiting_;
};

}  // namespace

}  // namespace tabulon::python

PYBIND11_MODULE(tabulon, module) {
  using namespace tabulon::python;
  // The docstrings begin with signatures of their own, in Python's words.
  py::options options;
  options.disable_function_signatures();
  module.doc() =
      "The text of presentations (.pptx, .ppt, .odp and their relatives) as records.\n\n"
      "Each record is a dict, the same as a line of `tabulon-import --format jsonl`:\n"
      "'file', 'file_bytes' (only for a name that is not UTF-8: its bytes, base64),\n"
      "'slide', 'hidden' (True, only on a slide hidden in the show), 'shape',\n"
      "'placeholder' ('title', 'subtitle', 'body' or 'other'; only for a top-level\n"
      "placeholder), 'kind' ('group', 'table', 'notes', 'chart' or 'smartart';\n"
      "none for a top-level shape), 'path' (inside a group), 'level' (a SmartArt\n"
      "node), 'row' and 'column' (a table cell or chart data cell), 'text'\n"
      "(paragraphs separated by '\\n', soft line breaks as '\\v').\n\n"
      "`include` takes what --include takes: 'tables', 'groups', 'notes', 'charts',\n"
      "'smartart' or 'all', comma-separated in one str or as an iterable of str;\n"
      "`skip_hidden` leaves out the slides hidden in the show, as --skip-hidden does.\n"
      "What an included kind cannot read (a missing notes page, groups nested more\n"
      "than 64 deep, a damaged chart) is left out with a RuntimeWarning in\n"
      "tabulon-import's words; the file's other records still come.";

  module.attr("__version__") = TABULON_VERSION;

  tabulon::LoadTimeZoneOnce();
  g_readError = PyErr_NewExceptionWithDoc(
      "tabulon.ReadError",
      "A presentation could not be read. `path` is the file as it was given (for\n"
      "data in memory, its name); `message` says what is wrong, naming the file.",
      nullptr, nullptr);
  if (g_readError == nullptr) throw py::error_already_set();
  module.add_object("ReadError", py::handle(g_readError));

  module.def("read", &Read, py::arg("source"), py::arg("include") = py::tuple(),
             py::arg("name") = py::none(), py::kw_only(), py::arg("skip_hidden") = false,
             "read(source, include=(), name=None, *, skip_hidden=False) -> list[dict]\n\n"
             "The records of one presentation. `source` is a path (str or os.PathLike)\n"
             "or the file's contents (bytes or any bytes-like object: bytearray,\n"
             "memoryview...); bytes are always contents, never a path (pass\n"
             "os.fsdecode(path) or a pathlib.Path for a path held as bytes). For\n"
             "contents, `name` is the file's name in the records and in failures\n"
             "(str, bytes or os.PathLike; default '<bytes>'). The format is told from\n"
             "the contents, not the name. Raises ReadError when the file cannot be\n"
             "read. Other Python threads run while the file is read.");

  py::class_<RecordIterator>(module, "RecordIterator",
                             "The records of many presentations, in order (see read_many).")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &RecordIterator::next);

  module.def(
      "read_many",
      [](py::object paths, py::object jobs, py::object include, bool skipHidden) {
        return std::make_unique<RecordIterator>(std::move(paths), std::move(jobs),
                                                std::move(include), skipHidden);
      },
      py::arg("paths"), py::arg("jobs") = py::none(), py::arg("include") = py::tuple(),
      py::kw_only(), py::arg("skip_hidden") = false,
      "read_many(paths, jobs=None, include=(), *, skip_hidden=False) -> Iterator[dict]\n\n"
      "The records of every file of `paths` (each a str or os.PathLike), file\n"
      "after file in the order given, as read() gives them. A bytes-like item\n"
      "raises TypeError: bytes are a file's contents to read(), never a path (pass\n"
      "os.fsdecode(path) or a pathlib.Path for a path held as bytes). Files are\n"
      "read ahead on `jobs` threads (None: one per processor; 1: none ahead), as\n"
      "tabulon-import -j does. A file that cannot be read raises ReadError where\n"
      "its records would be; calling next() again goes on with the next file.\n"
      "When a signal handler raises while next() waits (KeyboardInterrupt on\n"
      "Ctrl-C), no further file is started: the reading threads finish the file\n"
      "each is on and the exception is raised; calling next() again reads on from\n"
      "the file that was not given, on the calling thread alone.");
}
