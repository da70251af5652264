// The XML scanner against expat: whatever part the scanner takes on must give
// the handler exactly the events expat gives (text joined, namespaces and
// attributes resolved), and expat must accept it too. A part the scanner
// leaves to expat is read by expat alone, so it needs no comparison.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/XmlEventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  const tabulon::test::XmlReading fast = tabulon::test::ReadXml(document, true);
  const tabulon::test::XmlReading slow = tabulon::test::ReadXml(document, false);
  if (fast.ok != slow.ok || fast.log != slow.log || (!fast.ok && fast.problem != slow.problem)) {
    std::abort();
  }
  return 0;
}
