// What a handler sees of an XML part, written down as one string, so that two
// readings of the same part (the scanner's and expat's) can be compared.
#pragma once

#include <string>
#include <string_view>

#include "engine/package/Xml.h"

namespace tabulon::test {

// Records every event: elements with their resolved namespace and
// attributes, the namespaces in scope of a few prefixes, and text joined
// between elements.
class XmlEventLog : public xml::Handler {
 public:
  explicit XmlEventLog(xml::Parser& parser) : parser_(parser) {}
  std::string log;

  void startElement(const xml::Name& name, const xml::Attributes& a) override {
    flush();
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // "literal" + std::string temporaries.
    log += '<';
    log += std::to_string(static_cast<int>(name.ns));
    log += ':';
    log += name.local;
    for (std::size_t i = 0; i < a.size(); ++i) {
      log += ' ';
      log += std::to_string(static_cast<int>(a[i].name.ns));
      log += ':';
      log += a[i].name.local;
      log += "=[";
      log += a[i].value;
      log += ']';
    }
    for (const char* prefix : {"", "a", "p", "xml"}) {
      log += " {";
      log += parser_.uriForPrefix(prefix);
      log += '}';
    }
    log += '>';
  }
  void endElement() override {
    flush();
    log += "</>";
  }
  void characters(std::string_view text) override { text_.append(text); }
  void flush() {
    if (!text_.empty()) log += "[" + text_ + "]";
    text_.clear();
  }

 private:
  xml::Parser& parser_;
  std::string text_;
};

// One reading of a part: whether it was accepted, whether the scanner read it
// (rather than expat), the events, and the problem when it was refused.
struct XmlReading {
  bool ok;
  bool scanned;
  std::string log;
  std::string problem;
};

// Reads `document` with the scanner in front of expat, or with expat alone.
inline XmlReading ReadXml(std::string document, bool scanner) {
  xml::Parser parser;
  parser.setScannerEnabled(scanner);
  XmlEventLog recorder(parser);
  xml::ParseError error;
  const bool ok = parser.parseWhole(document.data(), document.size(), recorder, error);
  recorder.flush();
  return {ok, parser.lastParseScanned(), recorder.log, error.problem};
}

}  // namespace tabulon::test
