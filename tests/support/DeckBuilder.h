/*
 * Builds presentation fixtures in memory and writes them as zip packages. Pptx and Odp return
 * ordered ZipEntry lists; the XML helpers produce inner fragments that callers nest into those
 * lists. WriteDeck or WriteZip then writes each list through libzip in the order given.
 * StreamedZip64 lays its bytes out by hand instead, for a layout libzip does not write, and
 * WriteBytes stores the result.
 */
#pragma once

// Builds small presentation packages inside the tests: zip files written with
// libzip (or by hand, for the streamed Zip64 layout), and the XML parts of
// minimal .pptx and .odp decks.

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/QtPrinters.h"

namespace tabulon::test {

// One archive member: its path inside the zip, its raw bytes, and whether it is stored or
// deflated.
struct ZipEntry {
  std::string name;
  std::string data;
  bool store = false;  // stored instead of deflated
};

// Writes the entries, in order, into a zip file at `path`.
inline void WriteZip(const QString& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  // ZIP_TRUNCATE discards any archive already at the path, so each call starts from an empty zip.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << "cannot create " << path.toStdString();
  for (const ZipEntry& entry : entries) {
    // The buffer is not copied or freed (freep 0), and libzip reads sources at zip_close, so
    // `entries` must stay alive until the close below.
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(archive);
    // Deflated entries use level 9; the level is ignored for stored ones.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
  }
  // An ASSERT here only returns from this helper, not from the calling test; the caller must check
  // for a fatal failure itself.
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Writes the entries stored (not compressed) the way a streaming writer does:
// bit 3 set with sizes in data descriptors after the data, and Zip64 extra
// fields, Zip64 descriptors and a Zip64 end of central directory throughout.
inline QByteArray StreamedZip64(const std::vector<ZipEntry>& entries) {
  QByteArray out;
  // Every field is little-endian, as the zip format requires; u32 and u64 are built from two
  // halves of the next smaller size.
  auto u16 = [&out](std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  auto u64 = [&](std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    u32(static_cast<std::uint32_t>(v >> 32));
  };
  // Per entry, the values the central directory repeats later: CRC, size (stored, so compressed
  // equals uncompressed) and where its local header begins.
  struct Written {
    std::uint32_t crc;
    std::uint64_t size;
    std::uint64_t offset;
  };
  std::vector<Written> written;
  for (const ZipEntry& e : entries) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    // The offset is taken before the header is appended. For example, a first entry named "a" with
    // 3 bytes takes 30 header + 1 name + 20 extra + 3 data + 24 descriptor = 58 bytes, so the
    // second entry's offset is 58.
    written.push_back({crc, e.data.size(), static_cast<std::uint64_t>(out.size())});
    u32(0x04034b50);
    u16(45);      // version needed: Zip64
    u16(1 << 3);  // sizes in the data descriptor
    u16(0);       // stored
    // Modification time, then modification date.
    u16(0);
    u16(0x21);
    // CRC and both 32-bit sizes are left for the data descriptor. 0xFFFFFFFF sends readers to the
    // Zip64 extra field for the sizes.
    u32(0);
    u32(0xFFFFFFFF);
    u32(0xFFFFFFFF);
    u16(static_cast<std::uint16_t>(e.name.size()));
    // Extra field length 20: a 4-byte tag and size, then two 8-byte sizes.
    u16(20);
    out.append(e.name.data(), static_cast<qsizetype>(e.name.size()));
    u16(0x0001);
    u16(16);
    // The local Zip64 sizes stay zero because a streaming writer does not know them yet; the real
    // values follow the data.
    u64(0);
    u64(0);
    out.append(e.data.data(), static_cast<qsizetype>(e.data.size()));
    // Zip64 data descriptor: signature, CRC, then both sizes as 8 bytes each.
    u32(0x08074b50);
    u32(crc);
    u64(e.data.size());
    u64(e.data.size());
  }
  const std::uint64_t directoryStart = static_cast<std::uint64_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    u32(0x02014b50);
    u16(45);
    u16(45);
    u16(1 << 3);
    u16(0);
    u16(0);
    u16(0x21);
    u32(written[i].crc);
    u32(0xFFFFFFFF);
    u32(0xFFFFFFFF);
    u16(static_cast<std::uint16_t>(e.name.size()));
    // Extra length 28: 4 bytes of tag and size plus three 8-byte values (two sizes and the local
    // header offset).
    u16(28);
    u16(0);
    u16(0);
    u16(0);
    u32(0);
    // Local header offset marked 0xFFFFFFFF, so it is read from the Zip64 extra field.
    u32(0xFFFFFFFF);
    out.append(e.name.data(), static_cast<qsizetype>(e.name.size()));
    u16(0x0001);
    u16(24);
    u64(written[i].size);
    u64(written[i].size);
    u64(written[i].offset);
  }
  const std::uint64_t directorySize = static_cast<std::uint64_t>(out.size()) - directoryStart;
  // The Zip64 end record starts here, and the locator below points back to this offset.
  const std::uint64_t zip64End = static_cast<std::uint64_t>(out.size());
  u32(0x06064b50);
  // Size of the rest of this record: its 56 bytes minus the 12 of signature and this field.
  u64(44);
  u16(45);
  u16(45);
  u32(0);
  u32(0);
  u64(entries.size());
  u64(entries.size());
  u64(directorySize);
  u64(directoryStart);
  // Zip64 end-of-central-directory locator: disk 0, the record's offset, one disk in total.
  u32(0x07064b50);
  u32(0);
  u64(zip64End);
  u32(1);
  // The classic end record has its counts, size and offset saturated, so readers must use the
  // Zip64 values.
  u32(0x06054b50);
  u16(0);
  u16(0);
  u16(0xFFFF);
  u16(0xFFFF);
  u32(0xFFFFFFFF);
  u32(0xFFFFFFFF);
  u16(0);
  return out;
}

// Like WriteZip, a failed assertion here only leaves this helper.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(WriteFile(path, bytes)) << "cannot write " << path.toStdString();
}

// ---- PresentationML ----------------------------------------------------------

inline const char* kPmlNamespaces =
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main")";

// The default main content type; PptxOptions.mainType can replace it to test other package types.
inline const char* kPptxType =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";

// Variations on the minimal package. Each vector is indexed by slide, and slides beyond a vector's
// length get the default.
struct PptxOptions {
  std::string mainType = kPptxType;
  std::string presentationAttributes;  // e.g. firstSlideNum="5"
  // False leaves p:sldIdLst out of presentation.xml, while the slide parts and relationships are
  // still written.
  bool slideList = true;
  // Slide part names in presentation order; default slide1.xml, slide2.xml...
  std::vector<std::string> slideParts;
  // Raw attribute text inserted into that slide's p:sld tag after the namespaces.
  std::vector<std::string> slideAttributes;  // per slide, on p:sld
};

// A minimal package whose slides hold the given shape trees (the inner XML of
// p:spTree, in order).
inline std::vector<ZipEntry> Pptx(const std::vector<std::string>& shapeTrees,
                                  const PptxOptions& options = {}) {
  // Slide parts are collected first; the four package parts are inserted ahead of them at the end,
  // because the slide loop also fills the content types and relationships those parts hold.
  std::vector<ZipEntry> entries;
  std::string types =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/ppt/presentation.xml" ContentType=")" +
      options.mainType + R"("/>)";
  std::string list;
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (std::size_t i = 0; i < shapeTrees.size(); ++i) {
    // For example, with slideParts {"b.xml"} and three shape trees, the parts are b.xml,
    // slide2.xml and slide3.xml.
    const std::string part = i < options.slideParts.size()
                                 ? options.slideParts[i]
                                 : "slide" + std::to_string(i + 1) + ".xml";
    // Slide i gets relationship rId(10+i) and list id 256+i, so the third slide is rId12 with id
    // 258.
    const std::string id = "rId" + std::to_string(i + 10);
    list += R"(<p:sldId id=")" + std::to_string(256 + i) + R"(" r:id=")" + id + R"("/>)";
    rels +=
        R"(<Relationship Id=")" + id +
        R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/)" +
        part + R"("/>)";
    types +=
        R"(<Override PartName="/ppt/slides/)" + part +
        R"(" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slide+xml"/>)";
    // A leading space is added only when attributes exist, so p:sld stays well formed without
    // them.
    const std::string attributes =
        i < options.slideAttributes.size() ? " " + options.slideAttributes[i] : "";
    entries.push_back({"ppt/slides/" + part,
                       std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                           "<p:sld" + kPmlNamespaces + attributes +
                           "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
                           "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
                           shapeTrees[i] + "</p:spTree></p:cSld></p:sld>"});
  }
  rels += "</Relationships>";
  types += "</Types>";
  // Resulting order: [Content_Types].xml, _rels/.rels, ppt/presentation.xml, its relationships,
  // then the slides.
  entries.insert(
      entries.begin(),
      {
          {"[Content_Types].xml", types},
          {"_rels/.rels",
           R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/>)"
           R"(</Relationships>)"},
          {"ppt/presentation.xml",
           std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
               "<p:presentation" + kPmlNamespaces + " " + options.presentationAttributes + ">" +
               (options.slideList ? "<p:sldIdLst>" + list + "</p:sldIdLst>" : "") +
               R"(<p:sldSz cx="9144000" cy="6858000"/></p:presentation>)"},
          {"ppt/_rels/presentation.xml.rels", rels},
      });
  return entries;
}

// Escapes only &, < and >; quotes pass through, so the result suits element text but not attribute
// values.
inline std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A p:sp whose text body holds `paragraphs` (inner XML of each a:p).
inline std::string SpXml(const std::vector<std::string>& paragraphs, const std::string& nvPr = "") {
  // Every shape gets the same cNvPr id 2 and name Box. `nvPr` is inserted raw, for example a
  // placeholder element.
  std::string sp =
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Box"/><p:cNvSpPr txBox="1"/><p:nvPr>)" + nvPr +
      R"(</p:nvPr></p:nvSpPr><p:spPr><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>)"
      R"(<p:txBody><a:bodyPr/><a:lstStyle/>)";
  // An empty string yields a self-closing a:p, which is an empty paragraph rather than one holding
  // an empty run.
  for (const std::string& p : paragraphs) sp += p.empty() ? "<a:p/>" : "<a:p>" + p + "</a:p>";
  return sp + "</p:txBody></p:sp>";
}

// The text is escaped here, unlike the raw XML that SpXml and the builders accept.
inline std::string Run(const std::string& text) {
  return R"(<a:r><a:rPr lang="en-US" dirty="0"/><a:t>)" + XmlEscape(text) + "</a:t></a:r>";
}

// A text box with one run per paragraph; "" gives an empty paragraph.
inline std::string TextBox(const std::vector<std::string>& paragraphs) {
  std::vector<std::string> inner;
  for (const std::string& p : paragraphs) inner.push_back(p.empty() ? "" : Run(p));
  return SpXml(inner);
}

// A picture with no text body, whose fill refers to relationship rId2.
inline std::string PictureXml() {
  return R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
         R"(<p:blipFill><a:blip r:embed="rId2"/></p:blipFill><p:spPr/></p:pic>)";
}

// ---- OpenDocument --------------------------------------------------------------

inline const char* kOdfNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
    R"( xmlns:xlink="http://www.w3.org/1999/xlink")";

// A minimal .odp whose pages hold the given XML (the inner XML of draw:page).
inline std::vector<ZipEntry> Odp(const std::vector<std::string>& pages,
                                 const std::string& manifestEntries = "",
                                 const std::vector<std::string>& pageAttributes = {}) {
  // The content part declares ODF version 1.3; pages are appended inside office:presentation.
  std::string content = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
                        "<office:document-content" + kOdfNamespaces +
                        R"( office:version="1.3"><office:body><office:presentation>)";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Pages are named page1, page2 and so on by position; extra attributes follow the name.
    const std::string attributes = i < pageAttributes.size() ? " " + pageAttributes[i] : "";
    content += R"(<draw:page draw:name="page)" + std::to_string(i + 1) + "\"" + attributes + ">" +
               pages[i] + "</draw:page>";
  }
  content += "</office:presentation></office:body></office:document-content>";
  // mimetype comes first and stored, as ODF requires; WriteZip keeps this order and honours
  // `store`.
  return {
      {"mimetype", "application/vnd.oasis.opendocument.presentation", true},
      {"content.xml", content},
      {"META-INF/manifest.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?>)"
       R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
       R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>)" +
           (manifestEntries.empty()
                ? std::string(
                      R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)")
                : manifestEntries) +
           "</manifest:manifest>"},
  };
}

// A text frame whose text box holds the paragraphs (inner XML of each text:p).
inline std::string OdpTextFrame(const std::vector<std::string>& paragraphs,
                                const std::string& attributes = "") {
  // `attributes` is inserted raw after the fixed size, and paragraphs are not escaped.
  std::string frame =
      R"(<draw:frame svg:width="10cm" svg:height="2cm" )" + attributes + "><draw:text-box>";
  for (const std::string& p : paragraphs) frame += "<text:p>" + p + "</text:p>";
  return frame + "</draw:text-box></draw:frame>";
}

// Writes `entries` into a zip named `name` in `dir`, making the folders the
// name holds; returns its path.
inline QString WriteDeck(const QTemporaryDir& dir, const QString& name,
                         const std::vector<ZipEntry>& entries) {
  const QString path = dir.filePath(name);
  // The name may hold subfolders, for example "a/b.pptx", so the parent path is created first.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // If WriteZip fails an assertion, the path is still returned; callers must check for a fatal
  // failure before using it.
  WriteZip(path, entries);
  return path;
}

}  // namespace tabulon::test
