// The XML scanner against expat: whatever part the scanner takes on must give
// the handler exactly the events expat gives (text joined, namespaces and
// attributes resolved), and expat must accept it too. A part the scanner
// leaves to expat is read by expat alone, so it needs no comparison.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/presentation/Xml.h"

namespace {

using tabulon::xml::Attributes;
using tabulon::xml::Name;

class Recorder : public tabulon::xml::Handler {
 public:
  explicit Recorder(tabulon::xml::Parser& parser) : parser_(parser) {}
  std::string log;

  void startElement(const Name& name, const Attributes& a) override {
    flush();
    log += "<" + std::to_string(static_cast<int>(name.ns)) + ":" + std::string(name.local);
    for (std::size_t i = 0; i < a.size(); ++i) {
      log += " " + std::to_string(static_cast<int>(a[i].name.ns)) + ":" +
             std::string(a[i].name.local) + "=[" + a[i].value + "]";
    }
    for (const char* prefix : {"", "a", "p", "xml"}) {
      log += " {" + std::string(parser_.uriForPrefix(prefix)) + "}";
    }
    log += ">";
  }
  void endElement() override {
    flush();
    log += "</>";
  }
  void characters(std::string_view text) override { text_.append(text); }

  void flush() {
    if (text_.empty()) return;
    log += "[" + text_ + "]";
    text_.clear();
  }

 private:
  tabulon::xml::Parser& parser_;
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string scanned(reinterpret_cast<const char*>(data), size);
  std::string expat = scanned;

  tabulon::xml::Parser fast;
  Recorder fastLog(fast);
  tabulon::xml::ParseError fastError;
  const bool fastOk = fast.parseWhole(scanned.data(), scanned.size(), fastLog, fastError);
  fastLog.flush();

  tabulon::xml::Parser slow;
  slow.setScannerEnabled(false);
  Recorder slowLog(slow);
  tabulon::xml::ParseError slowError;
  const bool slowOk = slow.parseWhole(expat.data(), expat.size(), slowLog, slowError);
  slowLog.flush();

  if (fastOk != slowOk || fastLog.log != slowLog.log ||
      (!fastOk && fastError.problem != slowError.problem)) {
    std::abort();
  }
  return 0;
}
