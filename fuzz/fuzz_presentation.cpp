// The .pptx-family and .odp reader, zip and XML layers included. Input that
// starts like a zip is read as a whole package, input that starts like XML
// ('<', a byte order mark or white space) as a flat OpenDocument presentation.
// Other input is one XML part, wrapped in a small package so that the slide
// and content handlers see it: the first byte picks a PresentationML slide
// (even) or OpenDocument content (odd); for a slide, its next two bits make
// the input the slide itself (0), its notes page (1), the chart part of a
// chart on it (2) or the data part of a SmartArt diagram on it (3). Every
// input is read plainly and with everything included.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"

namespace {

// Computes the standard CRC-32 of `data`, the checksum the zip format records for each entry. A
// wrong value here would make every wrapped input a damaged zip rather than a test of the XML
// inside it.
std::uint32_t Crc32(std::string_view data) {
  // The lookup table is built once, on the first call, by the lambda; entry i is the CRC state
  // after feeding the single byte i through eight bit steps.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // One bit step: shift right, and fold in the reflected polynomial when the bit shifted out
      // was set.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  // One table lookup per byte, indexed by the low byte of the running state mixed with the input
  // byte.
  for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  // The state starts as all ones and is inverted at the end, so Crc32("") returns 0.
  return crc ^ 0xFFFFFFFFu;
}

// A zip of stored entries.
std::string StoredZip(
    std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  // Local headers and entry data go into `out` in order, while the central directory is collected
  // in `directory` and appended once every entry is in.
  std::string out;
  std::string directory;
  // Appends `v` little-endian in `bytes` bytes; put(s, 0x1234, 2) appends 0x34 then 0x12, and
  // higher bytes of `v` are dropped.
  auto put = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (const auto& [name, data] : entries) {
    const std::uint32_t crc = Crc32(data);
    // The local header's position, which the central directory record must point back to.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    // Local file header: signature, version needed 20, flags 0, method 0 (stored, so both sizes
    // are the data size), time and date 0, CRC, the two sizes, name length, and no extra field. It
    // is 30 bytes before the name.
    put(out, 0x04034b50, 4);
    put(out, 20, 2);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, 0, 4);
    put(out, crc, 4);
    put(out, size, 4);
    put(out, size, 4);
    put(out, nameSize, 2);
    put(out, 0, 2);
    out.append(name);
    out.append(data);
    // Central directory record: the same fields plus version made by, comment length, disk number
    // and both attribute fields at zero, then the local header offset. It is 46 bytes before the
    // name.
    put(directory, 0x02014b50, 4);
    put(directory, 20, 2);
    put(directory, 20, 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 4);
    put(directory, crc, 4);
    put(directory, size, 4);
    put(directory, size, 4);
    put(directory, nameSize, 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 4);
    put(directory, offset, 4);
    directory.append(name);
  }
  // The end record follows the directory: disk numbers 0, the entry count for this disk and in
  // total, the directory's size and offset, and no comment. One entry "a" holding one byte gives a
  // 32-byte local part, so directoryOffset is 32, then a 47-byte directory and a 22-byte end
  // record, 101 bytes in all.
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out.append(directory);
  const auto count = static_cast<std::uint32_t>(entries.size());
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, count, 2);
  put(out, count, 2);
  put(out, static_cast<std::uint32_t>(directory.size()), 4);
  put(out, directoryOffset, 4);
  put(out, 0, 2);
  return out;
}

// Content types declaring only the presentation part.
constexpr std::string_view kTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>)";
// Package root relationship pointing at the presentation part.
constexpr std::string_view kRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/></Relationships>)";
// One slide, whose r:id rId2 is resolved by kPresentationRels below.
constexpr std::string_view kPresentation =
    R"(<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst></p:presentation>)";
// Maps rId2 to the slide part.
constexpr std::string_view kPresentationRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/slide1.xml"/></Relationships>)";
// A slide with an empty shape tree, used as filler for every part the input does not replace.
constexpr std::string_view kSlide =
    R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
    R"(<p:cSld><p:spTree/></p:cSld></p:sld>)";
// A slide with a chart in a group and a SmartArt diagram.
constexpr std::string_view kGraphicsSlide =
    R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:cSld><p:spTree>)"
    R"(<p:grpSp><p:graphicFrame><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
    R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId2"/>)"
    R"(</a:graphicData></a:graphic></p:graphicFrame></p:grpSp>)"
    R"(<p:graphicFrame><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram">)"
    R"(<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" r:dm="rId3"/>)"
    R"(</a:graphicData></a:graphic></p:graphicFrame></p:spTree></p:cSld></p:sld>)";
// Every package carries all three relationships, even when the slide is kSlide or the input itself
// and refers to none. rId2 and rId3 match the chart's r:id and the diagram's r:dm in
// kGraphicsSlide.
constexpr std::string_view kSlideRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide" Target="../notesSlides/notesSlide1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" Target="../charts/chart1.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData" Target="../diagrams/data1.xml"/></Relationships>)";

}  // namespace

// Builds a package from the input as described above, then hands the same bytes to the reader
// twice.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A view over the fuzzer's buffer; substr below copies nothing until StoredZip appends the
  // parts.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Stays empty for an empty input, so the reader is still called, with zero bytes.
  std::string package;
  if ((size >= 2 && bytes[0] == 'P' && bytes[1] == 'K') ||
      (size >= 1 && std::string_view("<\xEF \t\r\n").find(bytes[0]) != std::string_view::npos)) {
    package.assign(bytes);
  } else if (size >= 1 && (data[0] & 1) == 0) {
    // Bits 1 and 2 of the first byte. For example 0x04 gives part 2, the chart part, and 0x06
    // gives part 3, the diagram data part; 0x05 is odd and goes to the OpenDocument branch
    // instead.
    const int part = (data[0] >> 1) & 3;
    const std::string_view input = bytes.substr(1);
    // Parts 2 and 3 need kGraphicsSlide because only it refers to a chart and a diagram; the notes
    // page of part 1 is reached through kSlideRels from the plain slide.
    const std::string_view slide = part == 0 ? input : part == 1 ? kSlide : kGraphicsSlide;
    package = StoredZip({{"[Content_Types].xml", kTypes},
                         {"_rels/.rels", kRels},
                         {"ppt/presentation.xml", kPresentation},
                         {"ppt/_rels/presentation.xml.rels", kPresentationRels},
                         {"ppt/slides/slide1.xml", slide},
                         {"ppt/slides/_rels/slide1.xml.rels", kSlideRels},
                         {"ppt/notesSlides/notesSlide1.xml", part == 1 ? input : kSlide},
                         {"ppt/charts/chart1.xml", part == 2 ? input : kSlide},
                         {"ppt/diagrams/data1.xml", part == 3 ? input : kSlide}});
  } else if (size >= 1) {
    package = StoredZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                         {"content.xml", bytes.substr(1)}});
  }
  const tabulon::Include everything{true, true, true, true, true};
  // The same package is read once with a default-constructed Include and once with all five flags
  // set.
  for (const tabulon::Include include : {tabulon::Include{}, everything}) {
    // Failure is the expected outcome for damaged input; any other exception or crash escapes to
    // the fuzzer.
    try {
      // The same name is passed for every branch, the OpenDocument packages included.
      tabulon::ReadPresentationBytes(package.data(), package.size(), QStringLiteral("fuzz.pptx"),
                                     include);
    } catch (const tabulon::Failure&) {
    }
  }
  // libFuzzer expects 0 from every run.
  return 0;
}
