// Writes the presentations of the deck model as .pptx and .odp packages:
// the sample decks beside the program and the benchmark decks both come from
// here. Every entry of a package carries one fixed date, so the same deck
// gives the same bytes.
#include "DeckWriter.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace deck {

// Prints the message with a "make_deck:" prefix to standard error and ends the process with status
// 1, so every libzip failure below stops the run here and never returns to the caller.
[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "make_deck: " << message << "\n";
  std::exit(1);
}

namespace {

// Escapes text for element content and for double-quoted attribute values: the four markup
// characters become entities and a tab becomes a character reference. Every other byte, including
// UTF-8 sequences and '\v', is copied unchanged, so callers must handle line breaks themselves.
std::string Xml(const std::string& text) {
  std::string out;
  for (const char c : text) {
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
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The package being written.
class Package {
 public:
  // Deletes any file at the path first, because ZIP_EXCL makes zip_open fail on an existing file.
  // Each package is therefore always written from nothing. After construction, call Add for each
  // entry and then Close once; nothing reaches the disk before Close.
  explicit Package(const std::string& path) : path_(path) {
    std::remove(path.c_str());
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip_) Fail("cannot create " + path);
  }
  // Keeps its own copy of the content and gives libzip a buffer source over that copy without
  // handing over ownership. The entry name is flagged as UTF-8. `stored` turns compression off for
  // this entry only. Every entry gets the same modification time, so the package bytes depend only
  // on the content and the order of the Add calls.
  void Add(const std::string& name, std::string content, bool stored = false) {
    contents_.push_back(std::move(content));
    const std::string& data = contents_.back();
    zip_source_t* source = zip_source_buffer(zip_, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) Fail("cannot add " + name + " to " + path_);
    if (stored) zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    // 2024-01-01 12:00 UTC, the same in every build.
    zip_file_set_mtime(zip_, zip_uint64_t(index), time_t{1704110400}, 0);
  }
  // libzip writes the whole archive here, reading every buffer kept in contents_. A failure to
  // write ends the run through Fail, with libzip's own error text.
  void Close() {
    if (zip_close(zip_) != 0) Fail("cannot write " + path_ + ": " + zip_strerror(zip_));
  }

 private:
  std::string path_;
  // Owned by the package from the constructor until zip_close in Close, which writes the archive
  // and releases the handle.
  zip_t* zip_;
  // The buffers are read at zip_close; a deque keeps them in place.
  std::deque<std::string> contents_;
};

// The XML declaration that begins every XML part written below.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Namespace declarations for the PresentationML root elements (master, layout, slide, notes,
// presentation), appended right after the element name.
constexpr const char* kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The root group of each shape tree takes id 1 with a zero transform. For this reason the shape
// ids of a slide start at 2.
constexpr const char* kGroupProps =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
    "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// A relationship of the type named in full, then one of the Office document
// types named by its last word.
std::string RelOfType(int id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + type + "\" Target=\"" +
         target + "\"/>";
}

// For example, Rel(2, "theme", "theme/theme1.xml") gives Id "rId2" with a Type that ends in
// "/relationships/theme".
std::string Rel(int id, const std::string& type, const std::string& target) {
  return RelOfType(id, kRelType + type, target);
}

// Wraps a run of Relationship elements into a complete .rels part.
std::string Rels(const std::string& body) {
  return std::string(kDecl) + "<Relationships xmlns=\"" + kRelNs + "\">" + body +
         "</Relationships>";
}

// Builds a DrawingML transform from an offset and an extent, all in EMU.
std::string Xfrm(long x, long y, long cx, long cy) {
  return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/></a:xfrm>";
}

// Builds one DrawingML paragraph. Level 0 writes no paragraph properties, so the placeholder's
// first list level applies. Each '\v' closes the current run and emits an a:br. For text "a\vb"
// and bold "c", the output is run "a", a break, run "b", then bold run "c". An empty paragraph
// keeps only its end properties.
std::string PptxParagraph(const Paragraph& p) {
  std::string out = "<a:p>";
  if (p.level > 0) out += "<a:pPr lvl=\"" + std::to_string(p.level) + "\"/>";
  // The paragraph's text, then its bold ending; a line break ends a run.
  for (const std::string* part : {&p.text, &p.bold}) {
    // The bold attribute goes only on the runs cut from `bold`. Runs from `text` inherit their
    // weight.
    const char* bold = part == &p.bold ? " b=\"1\"" : "";
    std::string run;
    // Writes out the text gathered so far as one run. An empty run is skipped, so two breaks in a
    // row, or a break at the end, add no empty a:r.
    auto flush = [&] {
      if (!run.empty())
        out += std::string("<a:r><a:rPr lang=\"en-US\"") + bold + " dirty=\"0\"/><a:t>" + Xml(run) +
               "</a:t></a:r>";
      run.clear();
    };
    for (const char c : *part) {
      if (c == '\v') {
        flush();
        out += "<a:br><a:rPr lang=\"en-US\" dirty=\"0\"/></a:br>";
      } else {
        run += c;
      }
    }
    flush();
  }
  return out + "<a:endParaRPr lang=\"en-US\" dirty=\"0\"/></a:p>";
}

// The theme is shared by the slide master and, when a deck has notes, by the notes master as a
// second copy. It holds twelve scheme colours, a font scheme that uses one typeface for headings
// and body, and a minimal format scheme.
std::string Theme() {
  std::string colours;
  const char* names[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                         "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  const char* values[] = {"000000", "FFFFFF", "1F3A5F", "E8EEF4", "2E75B6", "C55A11",
                          "7F7F7F", "BF9000", "4472C4", "70AD47", "0563C1", "954F72"};
  // names and values are parallel arrays: entry i of names is the scheme slot, and entry i of
  // values is its RGB hex.
  for (int i = 0; i < 12; ++i) {
    colours += std::string("<a:") + names[i] + "><a:srgbClr val=\"" + values[i] +
               "\"/></a:" + names[i] + ">";
  }
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string line =
      "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
  // Each style list repeats its single style three times, the number of entries the theme format
  // asks for in each list.
  return std::string(kDecl) +
         "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "name=\"Tabulon\"><a:themeElements><a:clrScheme name=\"Tabulon\">" +
         colours +
         "</a:clrScheme><a:fontScheme name=\"Tabulon\">"
         "<a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:majorFont>"
         "<a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
         "<a:fmtScheme name=\"Tabulon\"><a:fillStyleLst>" +
         fill + fill + fill + "</a:fillStyleLst><a:lnStyleLst>" + line + line + line +
         "</a:lnStyleLst><a:effectStyleLst>" + effect + effect + effect +
         "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// The only slide master. Its title and body placeholders fix the default geometry, and its text
// styles give the look: titles bold in tx2, body levels 1 and 2 bulleted with hanging indents.
std::string Master() {
  // Builds one body list level. `margin` is the left margin in EMU, the indent is a fixed hanging
  // indent of -285750, and `size` is in hundredths of a point, so 2400 is 24 pt. `bullet` is
  // passed in as UTF-8 bytes.
  auto level = [](int n, long margin, const char* bullet, int size) {
    const std::string tag = "a:lvl" + std::to_string(n) + "pPr";
    return "<" + tag + " marL=\"" + std::to_string(margin) + "\" indent=\"-285750\">" +
           "<a:spcBef><a:spcPts val=\"600\"/></a:spcBef>" + "<a:buFont typeface=\"Arial\"/>" +
           "<a:buChar char=\"" + bullet + "\"/><a:defRPr sz=\"" + std::to_string(size) +
           "\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
           "<a:latin typeface=\"+mn-lt\"/></a:defRPr></" +
           tag + ">";
  };
  // The layout listed here as rId1 must match the relationship that WritePptx writes into the
  // master's .rels, where rId1 points to slideLayout1.
  return std::string(kDecl) + "<p:sldMaster" + kNs +
         "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"
         "<p:spTree>" +
         kGroupProps +
         "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title Placeholder\"/><p:cNvSpPr>"
         "<a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr>"
         "<p:spPr>" +
         Xfrm(838200, 365125, 10515600, 1325563) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
         "<p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/>"
         "</a:p></p:txBody></p:sp>"
         "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Text Placeholder\"/><p:cNvSpPr>"
         "<a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr>"
         "</p:nvSpPr><p:spPr>" +
         Xfrm(838200, 1825625, 10515600, 4351338) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
         "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p></p:txBody>"
         "</p:sp></p:spTree></p:cSld>"
         "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
         "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
         "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
         "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
         "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"4000\" b=\"1\">"
         "<a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill><a:latin typeface=\"+mj-lt\"/>"
         "</a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle>" +
         level(1, 285750, "\xE2\x80\xA2", 2400) + level(2, 742950, "\xE2\x80\x93", 2000) +
         "</p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr sz=\"2000\"><a:solidFill>"
         "<a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr>"
         "</a:lvl1pPr></p:otherStyle></p:txStyles></p:sldMaster>";
}

// The only layout. Its placeholders have empty shape properties, so their positions come from the
// master's title and body placeholders. The content placeholder uses idx 1, the same idx that Body
// shapes and notes bodies point at.
std::string Layout() {
  return std::string(kDecl) + "<p:sldLayout" + kNs +
         " type=\"obj\" preserve=\"1\"><p:cSld name=\"Title and Content\"><p:spTree>" +
         kGroupProps +
         "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"/><p:cNvSpPr><a:spLocks "
         "noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/>"
         "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p>"
         "</p:txBody></p:sp>"
         "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Content Placeholder 2\"/><p:cNvSpPr>"
         "<a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph idx=\"1\"/></p:nvPr></p:nvSpPr>"
         "<p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p>"
         "</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/>"
         "</p:clrMapOvr></p:sldLayout>";
}

// Gathers the shape's paragraphs into a p:txBody, with the given bodyPr markup in front. When the
// shape has no paragraphs, one empty paragraph is written, because a text body must contain at
// least one a:p.
std::string TextBody(const Shape& shape, const char* bodyPr) {
  std::string paragraphs;
  for (const Paragraph& p : shape.paragraphs) paragraphs += PptxParagraph(p);
  if (paragraphs.empty()) paragraphs = "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>";
  return std::string("<p:txBody>") + bodyPr + "<a:lstStyle/>" + paragraphs + "</p:txBody>";
}

// Builds the non-visual properties wrapper that each shape kind needs. The shape name is escaped,
// and `inner` is added as given, after cNvPr.
std::string NonVisual(const char* element, int id, const std::string& name, const char* inner) {
  return std::string("<p:") + element + "><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" +
         Xml(name) + "\"/>" + inner + "</p:" + element + ">";
}

constexpr const char* kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr const char* kDiagramNs = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
// The relationships of a SmartArt diagram's frame: its data, layout, quick
// style and colours parts, and the drawing that presentation programs keep of
// its shapes.
constexpr int kDiagramRelationships = 5;

// Charts and diagrams sit in a graphic frame, which takes its position from p:xfrm rather than a
// spPr. `data` is placed inside graphicData under the given URI.
std::string GraphicFrame(int number, const std::string& name, const Place& place,
                         const std::string& uri, const std::string& data) {
  return "<p:graphicFrame>" +
         NonVisual("nvGraphicFramePr", number, name, "<p:cNvGraphicFramePr/><p:nvPr/>") +
         "<p:xfrm><a:off x=\"" + std::to_string(place.x) + "\" y=\"" + std::to_string(place.y) +
         "\"/><a:ext cx=\"" + std::to_string(place.cx) + "\" cy=\"" + std::to_string(place.cy) +
         "\"/></p:xfrm><a:graphic><a:graphicData uri=\"" + uri + "\">" + data +
         "</a:graphicData></a:graphic></p:graphicFrame>";
}

// One shape of a slide's tree; `id` counts the shapes of the slide, `column`
// places the shapes without a place of their own side by side, `relationship`
// is the next relationship id for the parts of charts and diagrams.
std::string PptxShape(const Shape& shape, int& id, size_t& column, size_t columns,
                      int& relationship) {
  // The content area, in EMU, equals the master's body placeholder. Shapes without a place of
  // their own are spread across it.
  const long left = 838200, top = 1825625, width = 10515600, height = 4351338, gap = 304800;
  // With columns = 2, each column is (10515600 - 304800) / 2 = 5105400 wide. Column 0 starts at x
  // = 838200 and column 1 at 838200 + 5105400 + 304800 = 6248400. With columns = 0 the whole width
  // is used, though no shape then takes a column.
  const long columnWidth = columns ? (width - gap * long(columns - 1)) / long(columns) : width;
  Place place = shape.place;
  // A Title never takes a column and gets no transform, so it follows the title placeholder. Any
  // other shape without a place takes the next column. A Box is half the area's height (2175669)
  // and other kinds are the full 4351338.
  if (!place.set() && shape.kind != Shape::Title) {
    place = {left + long(column++) * (columnWidth + gap), top, columnWidth,
             shape.kind == Shape::Box ? height / 2 : height};
  }
  // The id is taken before a group's children are written. Because of this, a group's id is lower
  // than its members' ids and all ids stay unique across the tree.
  const int number = id++;
  const std::string n = std::to_string(number);
  switch (shape.kind) {
    // Only the placeholder reference is written here. Position and text style come from the layout
    // and master.
    case Shape::Title:
      return "<p:sp>" +
             NonVisual("nvSpPr", number, "Title " + n,
                       "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph "
                       "type=\"title\"/></p:nvPr>") +
             "<p:spPr/>" + TextBody(shape, "<a:bodyPr/>") + "</p:sp>";
    // Tied to the layout's content placeholder by idx 1, but given an explicit transform.
    // normAutofit lets text shrink to fit.
    case Shape::Body:
      return "<p:sp>" +
             NonVisual("nvSpPr", number, "Content " + n,
                       "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph idx=\"1\"/>"
                       "</p:nvPr>") +
             "<p:spPr>" + Xfrm(place.x, place.y, place.cx, place.cy) + "</p:spPr>" +
             TextBody(shape, "<a:bodyPr><a:normAutofit/></a:bodyPr>") + "</p:sp>";
    // A free text box filled with scheme colour lt2. spAutoFit lets the box grow to fit its text.
    case Shape::Box:
      return "<p:sp>" +
             NonVisual("nvSpPr", number, "TextBox " + n, "<p:cNvSpPr txBox=\"1\"/><p:nvPr/>") +
             "<p:spPr>" + Xfrm(place.x, place.y, place.cx, place.cy) +
             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr "
             "val=\"lt2\"/></a:solidFill></p:spPr>" +
             TextBody(shape,
                      "<a:bodyPr wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" "
                      "bIns=\"45720\"><a:spAutoFit/></a:bodyPr>") +
             "</p:sp>";
    case Shape::Table: {
      // The first row sets the column count. A table with no rows still gets one grid column so
      // that the grid is never empty.
      const size_t columnsOfTable = shape.cells.empty() ? 1 : shape.cells.front().size();
      std::string grid;
      // Columns share the frame's width equally with integer division. For example, cx 10515600
      // over 3 columns gives 3505200 EMU per column.
      for (size_t c = 0; c < columnsOfTable; ++c)
        grid += "<a:gridCol w=\"" + std::to_string(place.cx / long(columnsOfTable)) + "\"/>";
      std::string rows;
      for (size_t r = 0; r < shape.cells.size(); ++r) {
        // Every row has the same fixed height of 370840 EMU.
        rows += "<a:tr h=\"370840\">";
        for (const std::string& cell : shape.cells[r]) {
          // Row 0 is the header. Its runs are bold, to match firstRow="1" in the table properties.
          rows += std::string(
                      "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr "
                      "lang=\"en-US\"") +
                  (r == 0 ? " b=\"1\"" : "") + " dirty=\"0\"/><a:t>" + Xml(cell) +
                  "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
        }
        rows += "</a:tr>";
      }
      return "<p:graphicFrame>" +
             NonVisual("nvGraphicFramePr", number, "Table " + n,
                       "<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/>"
                       "</p:cNvGraphicFramePr><p:nvPr/>") +
             "<p:xfrm><a:off x=\"" + std::to_string(place.x) + "\" y=\"" + std::to_string(place.y) +
             "\"/><a:ext cx=\"" + std::to_string(place.cx) + "\" cy=\"" + std::to_string(place.cy) +
             "\"/></p:xfrm><a:graphic><a:graphicData "
             "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr "
             "firstRow=\"1\" bandRow=\"1\"/><a:tblGrid>" +
             grid + "</a:tblGrid>" + rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    }
    // Members are written through this same function. They share the slide's id and relationship
    // counters, so chart and diagram relationship ids keep following tree order inside groups.
    case Shape::Group: {
      std::string members;
      // Members get their own column counter with one column. A member without a place takes the
      // full content width at the content area's left edge, offset by the counter.
      size_t noColumn = 0;
      for (const Shape& child : shape.children)
        members += PptxShape(child, id, noColumn, 1, relationship);
      // Child space equals the group's space: members keep their places.
      const std::string off =
          "x=\"" + std::to_string(place.x) + "\" y=\"" + std::to_string(place.y) + "\"";
      const std::string ext =
          "cx=\"" + std::to_string(place.cx) + "\" cy=\"" + std::to_string(place.cy) + "\"";
      return "<p:grpSp>" +
             NonVisual("nvGrpSpPr", number, "Group " + n, "<p:cNvGrpSpPr/><p:nvPr/>") +
             "<p:grpSpPr><a:xfrm><a:off " + off + "/><a:ext " + ext + "/><a:chOff " + off +
             "/><a:chExt " + ext + "/></a:xfrm></p:grpSpPr>" + members + "</p:grpSp>";
    }
    // The picture's relationship id is its index in Slide::pictures plus 3. WritePptx writes the
    // image relationships with the same rule: rId1 is the layout, rId2 the notes, and images start
    // at rId3.
    case Shape::Picture:
      return "<p:pic>" +
             NonVisual("nvPicPr", number, "Picture " + n,
                       "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>") +
             "<p:blipFill><a:blip r:embed=\"rId" + std::to_string(shape.picture + 3) +
             "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
             Xfrm(place.x, place.y, place.cx, place.cy) +
             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    // Each chart uses exactly one relationship id, taken in tree order. The chart part is numbered
    // separately, through the whole deck, by WritePptx.
    case Shape::ChartFrame:
      return GraphicFrame(number, "Chart " + n, place, kChartNs,
                          std::string("<c:chart xmlns:c=\"") + kChartNs + "\" r:id=\"rId" +
                              std::to_string(relationship++) + "\"/>");
    case Shape::SmartArt: {
      // A diagram reserves five consecutive ids. The frame names only the first four. The fifth,
      // first + 4, is the drawing, which only the data part names through its dataModelExt.
      const int first = relationship;
      relationship += kDiagramRelationships;
      auto rid = [&](int k) { return "\"rId" + std::to_string(first + k) + "\""; };
      return GraphicFrame(number, "Diagram " + n, place, kDiagramNs,
                          std::string("<dgm:relIds xmlns:dgm=\"") + kDiagramNs +
                              "\" r:dm=" + rid(0) + " r:lo=" + rid(1) + " r:qs=" + rid(2) +
                              " r:cs=" + rid(3) + "/>");
    }
  }
  // Not reached for any listed kind; it only gives the function a return on every path.
  return {};
}

// The charts and diagrams among `shapes`, in the order of the slide's tree.
void CollectGraphics(const std::vector<Shape>& shapes, std::vector<const Shape*>& graphics) {
  // Walks the tree depth first in the same order that PptxShape writes it. This is why the
  // relationship ids handed out in PptxShape match the ones WritePptx assigns while walking this
  // list.
  for (const Shape& shape : shapes) {
    if (shape.kind == Shape::ChartFrame || shape.kind == Shape::SmartArt) {
      graphics.push_back(&shape);
    } else if (shape.kind == Shape::Group) {
      CollectGraphics(shape.children, graphics);
    }
  }
}

// The chart part: the chart with a stored copy of its data, as a
// presentation program writes it for a chart whose workbook lies beside it.
std::string ChartPart(const Chart& chart) {
  // Builds the whole chart part from a Chart. The sheet layout is fixed: column A holds the
  // categories from row 2, row 1 holds the series names, and series s uses column B + s.
  // chart.values must have a row for each series. Pie charts get no axes and put their legend on
  // the right.
  const bool pie = chart.type == Chart::Pie;
  const bool scatter = chart.type == Chart::Scatter;
  const size_t count = chart.categories.size();
  // Data starts at row 2 because row 1 holds the series names. For 3 categories the ranges end at
  // row 4, for example Sheet1!$A$2:$A$4.
  const std::string rows = std::to_string(count + 1);
  // Series 0 is column B and series 1 is column C. Only single letters are produced.
  auto column = [](size_t s) { return std::string(1, char('B' + s)); };
  // Cycles through the six accent colours: k = 0 gives accent1 and k = 6 gives accent1 again.
  auto colour = [](size_t k) { return "accent" + std::to_string(k % 6 + 1); };
  auto point = [](size_t idx, const std::string& value) {
    return "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + Xml(value) + "</c:v></c:pt>";
  };
  // The cells of a column: text or numbers, each point with its index; an
  // empty value is a missing point.
  auto cells = [&](const char* wrapper, const std::string& sheetColumn,
                   const std::vector<std::string>& values, bool numbers) {
    // ptCount is the full length of `values`, while only non-empty values produce a c:pt. A
    // missing point therefore keeps its index slot and shows as a gap, matching dispBlanksAs "gap"
    // below.
    std::string out =
        std::string("<c:") + wrapper + ">" + (numbers ? "<c:numRef>" : "<c:strRef>") +
        "<c:f>Sheet1!$" + sheetColumn + "$2:$" + sheetColumn + "$" + rows + "</c:f>" +
        (numbers ? "<c:numCache><c:formatCode>General</c:formatCode>" : "<c:strCache>") +
        "<c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
    for (size_t i = 0; i < values.size(); ++i) {
      if (!values[i].empty()) out += point(i, values[i]);
    }
    return out + (numbers ? "</c:numCache></c:numRef>" : "</c:strCache></c:strRef>") +
           "</c:" + wrapper + ">";
  };
  const std::string noLabels =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"0\"/>"
      "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/>"
      "</c:dLbls>";
  std::string series;
  // Index and order are both the series' position, so series are drawn in the order of
  // chart.series.
  for (size_t s = 0; s < chart.series.size(); ++s) {
    const std::string index = std::to_string(s);
    series += "<c:ser><c:idx val=\"" + index + "\"/><c:order val=\"" + index + "\"/>";
    // A series with an empty name gets no c:tx at all, not an empty name cell.
    if (!chart.series[s].empty()) {
      series += "<c:tx><c:strRef><c:f>Sheet1!$" + column(s) +
                "$1</c:f><c:strCache><c:ptCount val=\"1\"/>" + point(0, chart.series[s]) +
                "</c:strCache></c:strRef></c:tx>";
    }
    switch (chart.type) {
      case Chart::Bar:
        series += "<c:spPr><a:solidFill><a:schemeClr val=\"" + colour(s) +
                  "\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>"
                  "<c:invertIfNegative val=\"0\"/>";
        break;
      case Chart::Line:
        series += "<c:spPr><a:ln w=\"28575\" cap=\"rnd\"><a:solidFill><a:schemeClr val=\"" +
                  colour(s) +
                  "\"/></a:solidFill><a:round/></a:ln></c:spPr><c:marker><c:symbol "
                  "val=\"none\"/></c:marker>";
        break;
      case Chart::Pie:
        // Pie charts colour each slice, that is each category, with a cycling accent. Bar, line
        // and scatter charts colour each series instead.
        for (size_t c = 0; c < count; ++c) {
          series += "<c:dPt><c:idx val=\"" + std::to_string(c) +
                    "\"/><c:bubble3D val=\"0\"/><c:spPr><a:solidFill><a:schemeClr val=\"" +
                    colour(c) +
                    "\"/></a:solidFill><a:ln w=\"19050\"><a:solidFill><a:schemeClr "
                    "val=\"lt1\"/></a:solidFill></a:ln></c:spPr></c:dPt>";
        }
        break;
      case Chart::Scatter:
        series +=
            "<c:spPr><a:ln w=\"25400\" cap=\"rnd\"><a:noFill/><a:round/></a:ln></c:spPr>"
            "<c:marker><c:symbol val=\"circle\"/><c:size val=\"5\"/><c:spPr><a:solidFill>"
            "<a:schemeClr val=\"" +
            colour(s) + "\"/></a:solidFill></c:spPr></c:marker>";
        break;
    }
    // Scatter charts store their categories as numeric x values in every case. Other chart types
    // store them as numbers only when numericCategories is set, and as strings otherwise.
    series +=
        cells(scatter ? "xVal" : "cat", "A", chart.categories, scatter || chart.numericCategories);
    // Values are always numeric. For series 1 with 3 categories the range is Sheet1!$C$2:$C$4.
    series += cells(scatter ? "yVal" : "val", column(s), chart.values[s], true);
    if (chart.type == Chart::Line || scatter) series += "<c:smooth val=\"0\"/>";
    series += "</c:ser>";
  }
  const std::string axisText =
      "<c:txPr><a:bodyPr rot=\"-60000000\" vert=\"horz\"/><a:lstStyle/><a:p><a:pPr><a:defRPr "
      "sz=\"1197\"><a:solidFill><a:schemeClr val=\"tx1\"><a:lumMod val=\"65000\"/><a:lumOff "
      "val=\"35000\"/></a:schemeClr></a:solidFill></a:defRPr></a:pPr><a:endParaRPr "
      "lang=\"en-US\"/></a:p></c:txPr>";
  // Builds one axis. `id` and `cross` name this axis and the one it crosses. A value axis gets
  // crossBetween: midCat for scatter so points sit on the ticks, between for bar and line. A
  // category axis gets label alignment settings instead.
  auto axis = [&](const char* element, int id, int cross, const char* position, bool grid) {
    const bool values = std::string(element) == "valAx";
    return std::string("<c:") + element + "><c:axId val=\"" + std::to_string(id) +
           "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
           "<c:axPos val=\"" +
           position + "\"/>" +
           (grid ? "<c:majorGridlines><c:spPr><a:ln w=\"9525\"><a:solidFill><a:schemeClr "
                   "val=\"tx1\"><a:lumMod val=\"15000\"/><a:lumOff val=\"85000\"/></a:schemeClr>"
                   "</a:solidFill></a:ln></c:spPr></c:majorGridlines>"
                 : "") +
           "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark "
           "val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" +
           axisText + "<c:crossAx val=\"" + std::to_string(cross) +
           "\"/><c:crosses val=\"autoZero\"/>" +
           (values
                ? std::string("<c:crossBetween val=\"") + (scatter ? "midCat" : "between") + "\"/>"
                : "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/>"
                  "<c:noMultiLvlLbl val=\"0\"/>") +
           "</c:" + element + ">";
  };
  // The plot references the two axis ids that the axes below declare. Both ids must stay the same
  // in the plot and in the axes.
  const std::string axisIds = "<c:axId val=\"508114424\"/><c:axId val=\"508117704\"/>";
  std::string plot;
  switch (chart.type) {
    case Chart::Bar:
      plot =
          "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors "
          "val=\"0\"/>" +
          series + noLabels + "<c:gapWidth val=\"219\"/><c:overlap val=\"-27\"/>" + axisIds +
          "</c:barChart>";
      break;
    case Chart::Line:
      plot = "<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" + series +
             noLabels + "<c:marker val=\"1\"/>" + axisIds + "</c:lineChart>";
      break;
    case Chart::Pie:
      plot = "<c:pieChart><c:varyColors val=\"1\"/>" + series + noLabels +
             "<c:firstSliceAng val=\"0\"/></c:pieChart>";
      break;
    case Chart::Scatter:
      plot = "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>" +
             series + noLabels + axisIds + "</c:scatterChart>";
      break;
  }
  // A scatter chart uses two value axes and the others use a category axis at the bottom. The left
  // value axis always carries the major gridlines.
  if (!pie) {
    plot += scatter ? axis("valAx", 508114424, 508117704, "b", false)
                    : axis("catAx", 508114424, 508117704, "b", false);
    plot += axis("valAx", 508117704, 508114424, "l", true);
  }
  std::string title;
  // With an empty title no c:title is written, and autoTitleDeleted is set to 1 so that no
  // automatic title takes its place.
  if (!chart.title.empty()) {
    title = "<c:title><c:tx>";
    // A cell title refers to Sheet1!$A$1 and caches its text there. Otherwise the title is rich
    // text built like a slide paragraph.
    if (chart.titleFromCell) {
      title += "<c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/>" +
               point(0, chart.title) + "</c:strCache></c:strRef>";
    } else {
      Paragraph p = MakeParagraph(0, chart.title);
      title +=
          "<c:rich><a:bodyPr rot=\"0\" spcFirstLastPara=\"1\" vertOverflow=\"ellipsis\" "
          "vert=\"horz\" wrap=\"square\" anchor=\"ctr\" anchorCtr=\"1\"/><a:lstStyle/>" +
          PptxParagraph(p) + "</c:rich>";
    }
    title += "</c:tx><c:overlay val=\"0\"/></c:title>";
  }
  return std::string(kDecl) + "<c:chartSpace xmlns:c=\"" + kChartNs +
         "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<c:date1904 val=\"0\"/><c:lang val=\"en-US\"/><c:roundedCorners val=\"0\"/><c:chart>" +
         title + "<c:autoTitleDeleted val=\"" + (title.empty() ? "1" : "0") +
         "\"/><c:plotArea><c:layout/>" + plot +
         "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr></c:plotArea><c:legend><c:legendPos "
         "val=\"" +
         (pie ? "r" : "b") +
         "\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly val=\"1\"/><c:dispBlanksAs "
         "val=\"gap\"/></c:chart><c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>"
         "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/></a:pPr><a:endParaRPr "
         "lang=\"en-US\"/></a:p></c:txPr></c:chartSpace>";
}

// A model id of a diagram's point or connection: GUID-shaped, the same for
// the same diagram and point.
std::string ModelId(int diagram, size_t point) {
  // Packs the diagram number above bit 24 and the point below it, so points stay distinct only
  // while they are below 2^24. The value is then scrambled by a constant addition and two
  // xor-shift-multiply rounds. The result depends only on the pair, so the same diagram and point
  // always give the same id.
  std::uint64_t z = (std::uint64_t(diagram) << 24 | point) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char id[40];
  // The output is always 38 characters, which fits the 40-byte buffer. The third and fourth groups
  // begin with fixed digits 4 and 8. The fourth group holds the point's low 12 bits, so ids of one
  // diagram always differ there for points below 4096.
  std::snprintf(id, sizeof id, "{%08X-%04X-4%03X-8%03X-%012llX}", unsigned(z >> 32),
                unsigned(z >> 16) & 0xFFFF, unsigned(z >> 4) & 0xFFF, unsigned(point) & 0xFFF,
                static_cast<unsigned long long>(z & 0xFFFFFFFFFFFFull));
  return id;
}

constexpr const char* kDiagramParts =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
constexpr const char* kEmptyText =
    "<dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p></dgm:t>";

// The parent of each node of an outline: the last node before it one level
// up, or -1 (the document) for a top node.
std::vector<int> Parents(const std::vector<DiagramNode>& nodes) {
  // For levels 1, 2, 3, 2, 1 the parents are -1, 0, 1, 0, -1.
  std::vector<int> parents;
  std::vector<int> last;  // the last node of each level so far
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Levels below 1 count as 1, so such a node is a top node.
    const size_t level = size_t(std::max(1, nodes[i].level));
    // Truncating `last` to this node's level drops deeper levels. After that, a later deeper node
    // can only attach to a node that comes after this one.
    last.resize(level);
    parents.push_back(level > 1 ? last[level - 2] : -1);
    last[level - 1] = int(i);
  }
  return parents;
}

// A diagram's data part, as a presentation program writes it: the document
// point, a point for each node with its text, the points of the connections
// and of the shapes that show the nodes, the parent-of connections that make
// the outline and the connections to the shapes. `drawing` is the
// relationship id of the drawing kept of the diagram.
std::string DiagramData(const std::vector<DiagramNode>& nodes, int diagram,
                        const std::string& drawing) {
  // Model ids come from one counter in a fixed order: 0 for the document, 1 for the diagram's
  // shape, 2 to n+1 for the nodes, then 3 ids per node for the connection and its transitions,
  // then the presentation points and connections, 3 + 7n ids in all. DiagramDrawing relies on node
  // i having id 2 + i.
  const std::vector<int> parents = Parents(nodes);
  size_t next = 0;
  const std::string document = ModelId(diagram, next++);
  const std::string documentShape = ModelId(diagram, next++);
  std::vector<std::string> ids;
  for (size_t i = 0; i < nodes.size(); ++i) ids.push_back(ModelId(diagram, next++));
  std::string points =
      "<dgm:pt modelId=\"" + document +
      "\" type=\"doc\"><dgm:prSet loTypeId=\"urn:microsoft.com/office/officeart/2005/8/layout/"
      "hierarchy3\" loCatId=\"list\" qsTypeId=\"urn:microsoft.com/office/officeart/2005/8/"
      "quickstyle/simple1\" qsCatId=\"simple\" csTypeId=\"urn:microsoft.com/office/officeart/"
      "2005/8/colors/accent1_2\" csCatId=\"accent1\" phldr=\"1\"/><dgm:spPr/>" +
      kEmptyText + "</dgm:pt>";
  std::string connections;
  // Slot parent + 1 counts the children already given to a parent, so the document (-1) uses slot
  // 0. For parents -1, 0, 0, -1 the srcOrd values are 0, 0, 1, 1.
  std::vector<size_t> children(nodes.size() + 1, 0);  // per parent, the last index + 1
  for (size_t i = 0; i < nodes.size(); ++i) {
    points += "<dgm:pt modelId=\"" + ids[i] +
              "\"><dgm:prSet phldrT=\"[Text]\"/><dgm:spPr/><dgm:t>"
              "<a:bodyPr/><a:lstStyle/>" +
              PptxParagraph(MakeParagraph(0, nodes[i].text)) + "</dgm:t></dgm:pt>";
    // Each parent-of connection has its own parent and sibling transition points. Both point back
    // to the connection through cxnId.
    const std::string connection = ModelId(diagram, next++);
    const std::string parentTransition = ModelId(diagram, next++);
    const std::string siblingTransition = ModelId(diagram, next++);
    for (const auto& [id, type] :
         {std::pair{parentTransition, "parTrans"}, std::pair{siblingTransition, "sibTrans"}}) {
      points += "<dgm:pt modelId=\"" + id + "\" type=\"" + type + "\" cxnId=\"" + connection +
                "\"><dgm:prSet/><dgm:spPr/>" + kEmptyText + "</dgm:pt>";
    }
    const int parent = parents[i];
    connections += "<dgm:cxn modelId=\"" + connection + "\" srcId=\"" +
                   (parent < 0 ? document : ids[size_t(parent)]) + "\" destId=\"" + ids[i] +
                   "\" srcOrd=\"" + std::to_string(children[size_t(parent + 1)]++) +
                   "\" destOrd=\"0\" parTransId=\"" + parentTransition + "\" sibTransId=\"" +
                   siblingTransition + "\"/>";
  }
  // The shapes that show the diagram and each node, and their connections.
  const std::string presentation = "urn:microsoft.com/office/officeart/2005/8/layout/hierarchy3";
  // The diagram's own presentation point, tied to the document point by presAssocID and later by a
  // presOf connection.
  points +=
      "<dgm:pt modelId=\"" + documentShape + "\" type=\"pres\"><dgm:prSet presAssocID=\"" +
      document +
      "\" presName=\"diagram\" presStyleCnt=\"0\"><dgm:presLayoutVars>"
      "<dgm:chPref val=\"1\"/><dgm:dir/><dgm:animOne val=\"branch\"/><dgm:animLvl "
      "val=\"lvl\"/><dgm:resizeHandles/></dgm:presLayoutVars></dgm:prSet><dgm:spPr/></dgm:pt>";
  connections += "<dgm:cxn modelId=\"" + ModelId(diagram, next++) + "\" type=\"presOf\" srcId=\"" +
                 document + "\" destId=\"" + documentShape +
                 "\" srcOrd=\"0\" destOrd=\"0\" presId=\"" + presentation + "\"/>";
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string shape = ModelId(diagram, next++);
    const std::string level = std::to_string(std::max(1, nodes[i].level));
    // Top nodes use rootText and deeper nodes use childText. The style label is node plus the
    // level clamped to at least 1, and the style index is the node's position among all n nodes.
    points += "<dgm:pt modelId=\"" + shape + "\" type=\"pres\"><dgm:prSet presAssocID=\"" + ids[i] +
              "\" presName=\"" + (nodes[i].level <= 1 ? "rootText" : "childText") +
              "\" presStyleLbl=\"node" + level + "\" presStyleIdx=\"" + std::to_string(i) +
              "\" presStyleCnt=\"" + std::to_string(nodes.size()) +
              "\"><dgm:presLayoutVars><dgm:chPref val=\"3\"/><dgm:bulletEnabled val=\"1\"/>"
              "</dgm:presLayoutVars></dgm:prSet><dgm:spPr/></dgm:pt>";
    connections += "<dgm:cxn modelId=\"" + ModelId(diagram, next++) +
                   "\" type=\"presOf\" srcId=\"" + ids[i] + "\" destId=\"" + shape +
                   "\" srcOrd=\"0\" destOrd=\"0\" presId=\"" + presentation + "\"/>";
    // Connects each node's shape under the diagram's shape. srcOrd is the node's index, so the
    // shapes are ordered like the outline.
    connections += "<dgm:cxn modelId=\"" + ModelId(diagram, next++) +
                   "\" type=\"presParOf\" srcId=\"" + documentShape + "\" destId=\"" + shape +
                   "\" srcOrd=\"" + std::to_string(i) + "\" destOrd=\"0\" presId=\"" +
                   presentation + "\"/>";
  }
  // The dataModelExt names the drawing part by the relationship id given to it in the slide's
  // .rels, which is first + 4 as WritePptx passes it.
  return std::string(kDecl) + "<dgm:dataModel" + kDiagramParts + "><dgm:ptLst>" + points +
         "</dgm:ptLst><dgm:cxnLst>" + connections +
         "</dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst><a:ext "
         "uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:dataModelExt "
         "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"" +
         drawing +
         "\" minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:ext>"
         "</dgm:extLst></dgm:dataModel>";
}

// The layout, quick style and colours a diagram names: short definitions, as
// the drawing kept beside them is what shows the diagram.
std::string DiagramLayout() {
  // Defines only the diagram's root layout node with a hierRoot algorithm. The uniqueId matches
  // the loTypeId named in the data part.
  return std::string(kDecl) + "<dgm:layoutDef" + kDiagramParts +
         " uniqueId=\"urn:microsoft.com/office/officeart/2005/8/layout/hierarchy3\"><dgm:title "
         "val=\"\"/><dgm:desc val=\"\"/><dgm:catLst><dgm:cat type=\"hierarchy\" pri=\"3000\"/>"
         "<dgm:cat type=\"list\" pri=\"4000\"/></dgm:catLst><dgm:layoutNode name=\"diagram\">"
         "<dgm:alg type=\"hierRoot\"/><dgm:shape><dgm:adjLst/></dgm:shape><dgm:presOf/>"
         "<dgm:constrLst/><dgm:ruleLst/></dgm:layoutNode></dgm:layoutDef>";
}

// The uniqueId matches the qsTypeId that DiagramData's document point names, and only style label
// node1 is defined.
std::string DiagramQuickStyle() {
  return std::string(kDecl) + "<dgm:styleDef" + kDiagramParts +
         " uniqueId=\"urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1\"><dgm:title "
         "val=\"\"/><dgm:desc val=\"\"/><dgm:catLst><dgm:cat type=\"simple\" pri=\"10100\"/>"
         "</dgm:catLst><dgm:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig "
         "rig=\"threePt\" dir=\"t\"/></dgm:scene3d><dgm:styleLbl name=\"node1\"><dgm:scene3d>"
         "<a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/>"
         "</dgm:scene3d><dgm:sp3d/><dgm:txPr/><dgm:style><a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" "
         "g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"1\"><a:scrgbClr r=\"0\" g=\"0\" "
         "b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
         "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
         "</dgm:style></dgm:styleLbl></dgm:styleDef>";
}

// The uniqueId matches the csTypeId in the data part. Label node1 fills with accent1 and draws
// lines and text in lt1.
std::string DiagramColours() {
  return std::string(kDecl) + "<dgm:colorsDef" + kDiagramParts +
         " uniqueId=\"urn:microsoft.com/office/officeart/2005/8/colors/accent1_2\"><dgm:title "
         "val=\"\"/><dgm:desc val=\"\"/><dgm:catLst><dgm:cat type=\"accent1\" pri=\"11200\"/>"
         "</dgm:catLst><dgm:styleLbl name=\"node1\"><dgm:fillClrLst meth=\"repeat\"><a:schemeClr "
         "val=\"accent1\"/></dgm:fillClrLst><dgm:linClrLst meth=\"repeat\"><a:schemeClr "
         "val=\"lt1\"/></dgm:linClrLst><dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst "
         "meth=\"repeat\"><a:schemeClr val=\"lt1\"/></dgm:txFillClrLst><dgm:txEffectClrLst/>"
         "</dgm:styleLbl></dgm:colorsDef>";
}

// The drawing of a diagram's shapes, in the frame's own coordinates: each top
// node heads a column, the nodes under it stand below it, indented by level.
std::string DiagramDrawing(const std::vector<DiagramNode>& nodes, int diagram, Place place) {
  // A diagram frame without a place is drawn in the size of the default content area.
  if (!place.set()) place = {0, 0, 10515600, 4351338};
  std::vector<std::vector<size_t>> columns;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Each node of level 1 or less starts a new column. A first node that is deeper also opens
    // one, so every node lands in some column.
    if (nodes[i].level <= 1 || columns.empty()) columns.emplace_back();
    columns.back().push_back(i);
  }
  // The tallest column sets the row count, and there is always at least one row.
  size_t rows = 1;
  for (const auto& c : columns) rows = std::max(rows, c.size());
  const long gap = 76200;
  // For 2 columns in cx 10515600, each is (10515600 - 76200) / 2 = 5219700 wide. For 3 rows in cy
  // 4351338, each is (4351338 - 152400) / 3 = 1399646 tall.
  const long width =
      (place.cx - gap * long(columns.size() - 1)) / long(std::max<size_t>(1, columns.size()));
  const long height = (place.cy - gap * long(rows - 1)) / long(rows);
  std::string shapes;
  for (size_t c = 0; c < columns.size(); ++c) {
    for (size_t r = 0; r < columns[c].size(); ++r) {
      const DiagramNode& node = nodes[columns[c][r]];
      // Each level below the top moves the box right by an eighth of the column width and narrows
      // it by the same amount. At level 2 with width 5219700 the shift is 652462.
      const long indent = long(std::max(0, node.level - 1)) * width / 8;
      const long x = long(c) * (width + gap) + indent, y = long(r) * (height + gap);
      const std::string box = "<a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                              "\"/><a:ext cx=\"" + std::to_string(width - indent) + "\" cy=\"" +
                              std::to_string(height) + "\"/>";
      const std::string xfrm = "<a:xfrm>" + box + "</a:xfrm>";
      const bool top = node.level <= 1;
      // The shape's model id is the node's point id from DiagramData, 2 + node index, which ties
      // each drawn box to its data point.
      shapes += "<dsp:sp modelId=\"" + ModelId(diagram, 2 + columns[c][r]) +
                "\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
                "<dsp:spPr>" +
                xfrm + "<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom><a:solidFill>" +
                (top ? "<a:schemeClr val=\"accent1\"/>"
                     : "<a:schemeClr val=\"accent1\"><a:alpha val=\"90000\"/><a:tint "
                       "val=\"40000\"/></a:schemeClr>") +
                "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"lt1\"/>"
                "</a:solidFill></a:ln></dsp:spPr><dsp:txBody><a:bodyPr spcFirstLastPara=\"0\" "
                "vert=\"horz\" wrap=\"square\" lIns=\"38100\" tIns=\"19050\" rIns=\"38100\" "
                "bIns=\"19050\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></a:bodyPr>"
                "<a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" sz=\"1000\"" +
                (top ? " b=\"1\"><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"
                     : "><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>") +
                "</a:rPr><a:t>" + Xml(node.text) + "</a:t></a:r></a:p></dsp:txBody><dsp:txXfrm>" +
                box + "</dsp:txXfrm></dsp:sp>";
    }
  }
  return std::string(kDecl) + "<dsp:drawing" + kDiagramParts +
         " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:spTree>"
         "<dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr>"
         "<dsp:grpSpPr/>" +
         shapes + "</dsp:spTree></dsp:drawing>";
}

// The shape ids, the column counter and the relationship counter are shared across the whole shape
// tree through PptxShape's references.
std::string PptxSlide(const Slide& slide) {
  std::string tree;
  // Starts after the root group's id 1 from kGroupProps.
  int id = 2;
  size_t columns = 0;
  for (const Shape& shape : slide.shapes) {
    // Counts only the top-level shapes that PptxShape will lay out itself: not titles, and not
    // shapes with a place. Group members are not counted.
    columns += shape.kind != Shape::Title && !shape.place.set();
  }
  size_t column = 0;
  // Charts and diagrams name their parts after the pictures'.
  int relationship = int(slide.pictures.size()) + 3;
  for (const Shape& shape : slide.shapes) {
    tree += PptxShape(shape, id, column, columns, relationship);
  }
  // The slide leaves its colour map to the master.
  return std::string(kDecl) + "<p:sld" + kNs + "><p:cSld><p:spTree>" + kGroupProps + tree +
         "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// Speaker notes: the slide image and the notes placeholder, as presentation
// programs write them.
std::string NotesSlide(const Slide& slide) {
  // The notes go into a Body shape so that TextBody writes them like slide text. An empty notes
  // list still gives one empty paragraph.
  Shape notes = MakeShape(Shape::Body);
  notes.paragraphs = slide.notes;
  return std::string(kDecl) + "<p:notes" + kNs + "><p:cSld><p:spTree>" + kGroupProps + "<p:sp>" +
         NonVisual("nvSpPr", 2, "Slide Image 1",
                   "<p:cNvSpPr><a:spLocks noGrp=\"1\" noRot=\"1\" noChangeAspect=\"1\"/>"
                   "</p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\"/></p:nvPr>") +
         "<p:spPr/></p:sp><p:sp>" +
         NonVisual("nvSpPr", 3, "Notes Placeholder 2",
                   "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"body\" "
                   "idx=\"1\"/></p:nvPr>") +
         "<p:spPr/>" + TextBody(notes, "<a:bodyPr/>") +
         "</p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>";
}

// A notes master with only a background and an empty tree. WritePptx writes it, with its own theme
// part, only when some slide has notes.
std::string NotesMaster() {
  return std::string(kDecl) + "<p:notesMaster" + kNs +
         "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"
         "<p:spTree>" +
         kGroupProps +
         "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
         "accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
         "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
         "</p:notesMaster>";
}

}  // namespace

// Works in two passes over the slides. The first pass collects the content types, the presentation
// relationships and the slide ids. The second pass writes each slide with its notes, images,
// charts and diagrams. Chart and diagram numbers run through the whole deck in both passes, so the
// part names listed in the content types match the parts written.
void WritePptx(const std::vector<Slide>& slides, const std::string& path) {
  Package package(path);
  const std::string ct = "application/vnd.openxmlformats-officedocument.";
  std::string types =
      std::string(kDecl) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
      "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" +
      ct +
      "presentationml.presentation.main+xml\"/>"
      "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"" +
      ct +
      "presentationml.slideMaster+xml\"/>"
      "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"" +
      ct +
      "presentationml.slideLayout+xml\"/>"
      "<Override PartName=\"/ppt/theme/theme1.xml\" ContentType=\"" +
      ct + "theme+xml\"/>";
  // rId1 and rId2 are fixed, for the master and the theme. Slides take rId3 onward, and the notes
  // master comes after the last slide.
  std::string presentationRels =
      Rel(1, "slideMaster", "slideMasters/slideMaster1.xml") + Rel(2, "theme", "theme/theme1.xml");
  // The png default and the notes master parts are added only when at least one slide needs them.
  bool notes = false;
  bool pictures = false;
  for (const Slide& slide : slides) {
    notes = notes || !slide.notes.empty();
    pictures = pictures || !slide.pictures.empty();
  }
  if (pictures) types += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  std::string notesMasterId;
  if (notes) {
    // Follows the slides' rId3 to rId(N+2). With 4 slides the notes master is rId7.
    const int id = int(slides.size()) + 3;
    types += "<Override PartName=\"/ppt/notesMasters/notesMaster1.xml\" ContentType=\"" + ct +
             "presentationml.notesMaster+xml\"/><Override PartName=\"/ppt/theme/theme2.xml\" "
             "ContentType=\"" +
             ct + "theme+xml\"/>";
    presentationRels += Rel(id, "notesMaster", "notesMasters/notesMaster1.xml");
    notesMasterId = "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId" + std::to_string(id) +
                    "\"/></p:notesMasterIdLst>";
  }
  std::string slideIds;
  int charts = 0, diagrams = 0;  // numbered through the deck
  for (size_t i = 0; i < slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/ppt/slides/slide" + n + ".xml\" ContentType=\"" + ct +
             "presentationml.slide+xml\"/>";
    presentationRels += Rel(int(i) + 3, "slide", "slides/slide" + n + ".xml");
    // Slide ids start at 256 and each one points at the slide's relationship id, i + 3.
    slideIds += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" +
                std::to_string(i + 3) + "\"/>";
    if (!slides[i].notes.empty()) {
      types += "<Override PartName=\"/ppt/notesSlides/notesSlide" + n + ".xml\" ContentType=\"" +
               ct + "presentationml.notesSlide+xml\"/>";
    }
    // The same order of charts and diagrams as the second pass, so the numbering here names the
    // same parts.
    std::vector<const Shape*> graphics;
    CollectGraphics(slides[i].shapes, graphics);
    for (const Shape* graphic : graphics) {
      if (graphic->kind == Shape::ChartFrame) {
        types += "<Override PartName=\"/ppt/charts/chart" + std::to_string(++charts) +
                 ".xml\" ContentType=\"" + ct + "drawingml.chart+xml\"/>";
        continue;
      }
      const std::string d = std::to_string(++diagrams);
      // A diagram has five parts with the same number. The drawing has a content type outside the
      // OpenXML family.
      for (const auto& [part, type] :
           {std::pair{"data", ct + "drawingml.diagramData+xml"},
            std::pair{"layout", ct + "drawingml.diagramLayout+xml"},
            std::pair{"quickStyle", ct + "drawingml.diagramStyle+xml"},
            std::pair{"colors", ct + "drawingml.diagramColors+xml"},
            std::pair{"drawing",
                      std::string("application/vnd.ms-office.drawingml.diagramDrawing+xml")}}) {
        types += "<Override PartName=\"/ppt/diagrams/" + std::string(part) + d +
                 ".xml\" ContentType=\"" + type + "\"/>";
      }
    }
  }
  // The content types are complete before any entry is written, and [Content_Types].xml is added
  // as the first entry.
  types += "</Types>";
  package.Add("[Content_Types].xml", types);
  package.Add("_rels/.rels", Rels(Rel(1, "officeDocument", "ppt/presentation.xml")));
  package.Add("ppt/presentation.xml",
              std::string(kDecl) + "<p:presentation" + kNs +
                  "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                  "</p:sldMasterIdLst>" +
                  notesMasterId + "<p:sldIdLst>" + slideIds +
                  "</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\"/>"
                  "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  package.Add("ppt/_rels/presentation.xml.rels", Rels(presentationRels));
  package.Add("ppt/slideMasters/slideMaster1.xml", Master());
  package.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
              Rels(Rel(1, "slideLayout", "../slideLayouts/slideLayout1.xml") +
                   Rel(2, "theme", "../theme/theme1.xml")));
  package.Add("ppt/slideLayouts/slideLayout1.xml", Layout());
  package.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
              Rels(Rel(1, "slideMaster", "../slideMasters/slideMaster1.xml")));
  package.Add("ppt/theme/theme1.xml", Theme());
  // The notes master gets its own theme part, theme2, written by the same Theme function as
  // theme1.
  if (notes) {
    package.Add("ppt/notesMasters/notesMaster1.xml", NotesMaster());
    package.Add("ppt/notesMasters/_rels/notesMaster1.xml.rels",
                Rels(Rel(1, "theme", "../theme/theme2.xml")));
    package.Add("ppt/theme/theme2.xml", Theme());
  }
  // Image names are numbered through the whole deck, so two slides never share a media name.
  int media = 0;
  // Resets the counters of the first pass so the second pass gives the same numbers to the same
  // graphics.
  charts = diagrams = 0;
  for (size_t i = 0; i < slides.size(); ++i) {
    const Slide& slide = slides[i];
    const std::string n = std::to_string(i + 1);
    package.Add("ppt/slides/slide" + n + ".xml", PptxSlide(slide));
    std::string rels = Rel(1, "slideLayout", "../slideLayouts/slideLayout1.xml");
    if (!slide.notes.empty()) {
      // rId2 is taken only when the slide has notes. Images start at rId3 in either case.
      rels += Rel(2, "notesSlide", "../notesSlides/notesSlide" + n + ".xml");
      package.Add("ppt/notesSlides/notesSlide" + n + ".xml", NotesSlide(slide));
      package.Add("ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels",
                  Rels(Rel(1, "notesMaster", "../notesMasters/notesMaster1.xml") +
                       Rel(2, "slide", "../slides/slide" + n + ".xml")));
    }
    for (size_t k = 0; k < slide.pictures.size(); ++k) {
      // Pictures are stored, not compressed again, as presentation programs do.
      const std::string name = "image" + std::to_string(++media) + ".png";
      // Relationship k + 3 matches the rId that PptxShape writes for Shape::picture = k.
      rels += Rel(int(k) + 3, "image", "../media/" + name);
      package.Add("ppt/media/" + name, slide.pictures[k], true);
    }
    // Charts and diagrams, in the order their frames name them.
    int relationship = int(slide.pictures.size()) + 3;
    // Starts after the images, as PptxSlide does, and walks the same order. This is why each
    // frame's rId points at its own chart or diagram part.
    std::vector<const Shape*> graphics;
    CollectGraphics(slide.shapes, graphics);
    for (const Shape* graphic : graphics) {
      if (graphic->kind == Shape::ChartFrame) {
        const std::string name = "chart" + std::to_string(++charts) + ".xml";
        rels += Rel(relationship++, "chart", "../charts/" + name);
        package.Add("ppt/charts/" + name, ChartPart(graphic->chart));
        continue;
      }
      const int number = ++diagrams;
      const std::string d = std::to_string(number) + ".xml";
      const int first = relationship;
      relationship += kDiagramRelationships;
      // The five relationships are consecutive from `first`, in the order the frame's r:dm, r:lo,
      // r:qs and r:cs name them, with the drawing last.
      rels += Rel(first, "diagramData", "../diagrams/data" + d) +
              Rel(first + 1, "diagramLayout", "../diagrams/layout" + d) +
              Rel(first + 2, "diagramQuickStyle", "../diagrams/quickStyle" + d) +
              Rel(first + 3, "diagramColors", "../diagrams/colors" + d) +
              RelOfType(first + 4,
                        "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                        "../diagrams/drawing" + d);
      package.Add("ppt/diagrams/data" + d,
                  DiagramData(graphic->nodes, number, "rId" + std::to_string(first + 4)));
      package.Add("ppt/diagrams/layout" + d, DiagramLayout());
      package.Add("ppt/diagrams/quickStyle" + d, DiagramQuickStyle());
      package.Add("ppt/diagrams/colors" + d, DiagramColours());
      package.Add("ppt/diagrams/drawing" + d,
                  DiagramDrawing(graphic->nodes, number, graphic->place));
    }
    package.Add("ppt/slides/_rels/slide" + n + ".xml.rels", Rels(rels));
  }
  package.Close();
}

namespace {

// OpenDocument text: runs of spaces, tabs and line breaks as elements.
std::string OdfText(const std::string& text) {
  // Converts model text to OpenDocument text. A tab becomes text:tab and '\v' becomes
  // text:line-break. A single space between other characters stays literal. A space at the start,
  // at the end, or followed by another space starts a run written as text:s with its count,
  // because plain whitespace there would be collapsed.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\t') {
      out += "<text:tab/>";
      ++i;
    } else if (c == '\v') {
      out += "<text:line-break/>";
      ++i;
    } else if (c == ' ' && (i == 0 || i + 1 == text.size() || text[i + 1] == ' ')) {
      // Counts the whole run of spaces: for "a  b", the run at index 1 gives text:c="2", and then
      // "b" follows.
      size_t run = 0;
      while (i < text.size() && text[i] == ' ') ++run, ++i;
      out += "<text:s text:c=\"" + std::to_string(run) + "\"/>";
    } else {
      // Other characters are escaped one at a time, so bytes of UTF-8 sequences pass through
      // unchanged.
      out += Xml(std::string(1, c));
      ++i;
    }
  }
  return out;
}

// Only the given text is written. Callers pass a paragraph's text alone, so the bold ending and
// any '\v' break reach the output only through that text.
std::string OdpParagraph(const char* style, const std::string& text) {
  return std::string("<text:p text:style-name=\"") + style + "\">" + OdfText(text) + "</text:p>";
}

// Lays out the slide in centimetres on a 28 by 15.75 cm page. Shape places are not read: the title
// takes a fixed band, and every other shape takes the next of equal columns. Body shapes become
// bulleted outlines, and every other kind becomes a filled text frame of its paragraphs' text.
std::string OdpSlide(const Slide& slide, size_t number) {
  std::string frames;
  size_t columns = 0;
  // Every non-title shape takes a column, whatever its kind or place.
  for (const Shape& shape : slide.shapes) columns += shape.kind != Shape::Title;
  const double left = 1.4, top = 3.2, width = 25.2, height = 11.0, gap = 0.8;
  // With 2 columns each is (25.2 - 0.8) / 2 = 12.2 cm wide, starting at x = 1.4 and 14.4 cm.
  const double columnWidth =
      columns ? (width - gap * double(columns - 1)) / double(columns) : width;
  size_t column = 0;
  // Reused for each frame's geometry attributes. Four numbers with two decimals each fit well
  // within 160 bytes.
  char geometry[160];
  for (const Shape& shape : slide.shapes) {
    std::string body;
    // Level-0 paragraphs open list items of list style L1. Any deeper paragraph gets its own
    // nested list inside the open item, so every nonzero level becomes the second list level.
    if (shape.kind == Shape::Body) {
      // Nested lists for the second level, as presentation programs write them.
      body += "<text:list text:style-name=\"L1\">";
      bool open = false;
      for (const Paragraph& p : shape.paragraphs) {
        if (p.level == 0) {
          if (open) body += "</text:list-item>";
          body += "<text:list-item>" + OdpParagraph("P2", p.text);
          open = true;
        } else {
          // A deeper paragraph that comes first still needs an item to nest in, so an item is
          // opened for it.
          if (!open) body += "<text:list-item>", open = true;
          body += "<text:list><text:list-item>" + OdpParagraph("P3", p.text) +
                  "</text:list-item></text:list>";
        }
      }
      if (open) body += "</text:list-item>";
      body += "</text:list>";
    } else {
      // Titles use paragraph style P1. Every kind other than Body uses P4.
      for (const Paragraph& p : shape.paragraphs) {
        body += OdpParagraph(shape.kind == Shape::Title ? "P1" : "P4", p.text);
      }
    }
    // The title's frame has fixed geometry and does not take a column.
    if (shape.kind == Shape::Title) {
      std::snprintf(geometry, sizeof geometry,
                    "svg:x=\"1.4cm\" svg:y=\"0.6cm\" svg:width=\"25.2cm\" svg:height=\"2.2cm\"");
      frames += std::string("<draw:frame presentation:style-name=\"pr1\" draw:layer=\"layout\" ") +
                geometry + " presentation:class=\"title\"><draw:text-box>" + body +
                "</draw:text-box></draw:frame>";
      continue;
    }
    // The column's left edge. Body frames are 11 cm tall and other frames half that.
    const double x = left + double(column++) * (columnWidth + gap);
    std::snprintf(geometry, sizeof geometry,
                  "svg:x=\"%.2fcm\" svg:y=\"%.2fcm\" svg:width=\"%.2fcm\" svg:height=\"%.2fcm\"", x,
                  top, columnWidth, shape.kind == Shape::Body ? height : height / 2);
    if (shape.kind == Shape::Body) {
      frames += std::string("<draw:frame presentation:style-name=\"pr2\" draw:layer=\"layout\" ") +
                geometry + " presentation:class=\"outline\"><draw:text-box>" + body +
                "</draw:text-box></draw:frame>";
    } else {
      // Other kinds are plain drawing frames styled by gr1, with no presentation class.
      frames += std::string("<draw:frame draw:style-name=\"gr1\" draw:layer=\"layout\" ") +
                geometry + "><draw:text-box>" + body + "</draw:text-box></draw:frame>";
    }
  }
  // Every page uses master page "Default", which styles.xml defines.
  return "<draw:page draw:name=\"page" + std::to_string(number) +
         "\" draw:master-page-name=\"Default\">" + frames + "</draw:page>";
}

// Namespace declarations and the 1.3 version attribute for the roots of both content.xml and
// styles.xml.
constexpr const char* kOdfNs =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
    " office:version=\"1.3\"";

}  // namespace

// Writes an OpenDocument presentation with four entries. mimetype is added first and stored
// uncompressed, as OpenDocument packages require of that entry. The manifest lists content.xml and
// styles.xml. styles.xml gives the page size and the Default master page. content.xml holds the
// automatic styles that OdpSlide's frames and paragraphs name (pr1, pr2, gr1, P1 to P4, L1),
// followed by the pages.
void WriteOdp(const std::vector<Slide>& slides, const std::string& path) {
  Package package(path);
  package.Add("mimetype", "application/vnd.oasis.opendocument.presentation", true);
  package.Add("META-INF/manifest.xml",
              std::string(kDecl) +
                  "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:"
                  "manifest:1.0\" manifest:version=\"1.3\">"
                  "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
                  "manifest:media-type=\"application/vnd.oasis.opendocument.presentation\"/>"
                  "<manifest:file-entry manifest:full-path=\"content.xml\" "
                  "manifest:media-type=\"text/xml\"/>"
                  "<manifest:file-entry manifest:full-path=\"styles.xml\" "
                  "manifest:media-type=\"text/xml\"/></manifest:manifest>");
  package.Add("styles.xml",
              std::string(kDecl) + "<office:document-styles" + kOdfNs +
                  "><office:styles><style:default-style style:family=\"graphic\">"
                  "<style:text-properties style:font-name=\"Liberation Sans\" "
                  "fo:font-family=\"'Liberation Sans'\" fo:font-size=\"18pt\"/>"
                  "</style:default-style></office:styles><office:automatic-styles>"
                  "<style:page-layout style:name=\"PM1\"><style:page-layout-properties "
                  "fo:page-width=\"28cm\" fo:page-height=\"15.75cm\" "
                  "style:print-orientation=\"landscape\"/></style:page-layout>"
                  "<style:style style:name=\"dp1\" style:family=\"drawing-page\"/>"
                  "</office:automatic-styles><office:master-styles><style:master-page "
                  "style:name=\"Default\" style:page-layout-name=\"PM1\" "
                  "draw:style-name=\"dp1\"/></office:master-styles></office:document-styles>");
  // Pages are numbered from 1 in slide order, and each is named page plus its number.
  std::string pages;
  for (size_t i = 0; i < slides.size(); ++i) pages += OdpSlide(slides[i], i + 1);
  package.Add(
      "content.xml",
      std::string(kDecl) + "<office:document-content" + kOdfNs +
          "><office:automatic-styles>"
          "<style:style style:name=\"pr1\" style:family=\"presentation\">"
          "<style:graphic-properties draw:fill=\"none\" draw:stroke=\"none\" "
          "draw:textarea-vertical-align=\"middle\"/><style:text-properties "
          "fo:font-size=\"36pt\" fo:font-weight=\"bold\" fo:color=\"#1f3a5f\"/>"
          "</style:style>"
          "<style:style style:name=\"pr2\" style:family=\"presentation\">"
          "<style:graphic-properties draw:fill=\"none\" draw:stroke=\"none\" "
          "draw:textarea-vertical-align=\"top\"/><style:text-properties "
          "fo:font-size=\"22pt\"/></style:style>"
          "<style:style style:name=\"gr1\" style:family=\"graphic\">"
          "<style:graphic-properties draw:fill=\"solid\" draw:fill-color=\"#e8eef4\" "
          "draw:stroke=\"none\" draw:textarea-vertical-align=\"top\" "
          "fo:padding=\"0.25cm\"/><style:text-properties fo:font-size=\"18pt\"/>"
          "</style:style>"
          "<style:style style:name=\"P1\" style:family=\"paragraph\">"
          "<style:text-properties fo:font-size=\"36pt\" fo:font-weight=\"bold\" "
          "fo:color=\"#1f3a5f\"/></style:style>"
          "<style:style style:name=\"P2\" style:family=\"paragraph\">"
          "<style:paragraph-properties fo:margin-top=\"0.2cm\"/>"
          "<style:text-properties fo:font-size=\"24pt\"/></style:style>"
          "<style:style style:name=\"P3\" style:family=\"paragraph\">"
          "<style:text-properties fo:font-size=\"20pt\"/></style:style>"
          "<style:style style:name=\"P4\" style:family=\"paragraph\">"
          "<style:text-properties fo:font-size=\"20pt\"/></style:style>"
          "<text:list-style style:name=\"L1\">"
          "<text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"\xE2\x80\xA2\">"
          "<style:list-level-properties text:space-before=\"0.3cm\" "
          "text:min-label-width=\"0.6cm\"/></text:list-level-style-bullet>"
          "<text:list-level-style-bullet text:level=\"2\" text:bullet-char=\"\xE2\x80\x93\">"
          "<style:list-level-properties text:space-before=\"1.5cm\" "
          "text:min-label-width=\"0.6cm\"/></text:list-level-style-bullet>"
          "</text:list-style></office:automatic-styles>"
          "<office:body><office:presentation>" +
          pages + "</office:presentation></office:body></office:document-content>");
  package.Close();
}

}  // namespace deck
