// Writes the presentations of the deck model as .pptx and .odp packages:
// the sample decks beside the program and the benchmark decks both come from
// here. Every entry of a package carries one fixed date, so the same deck
// gives the same bytes.
#include "DeckWriter.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

namespace deck {

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "make_deck: " << message << "\n";
  std::exit(1);
}

namespace {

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
  explicit Package(const std::string& path) : path_(path) {
    std::remove(path.c_str());
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip_) Fail("cannot create " + path);
  }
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
  void Close() {
    if (zip_close(zip_) != 0) Fail("cannot write " + path_ + ": " + zip_strerror(zip_));
  }

 private:
  std::string path_;
  zip_t* zip_;
  // The buffers are read at zip_close; a deque keeps them in place.
  std::deque<std::string> contents_;
};

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kGroupProps =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
    "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

std::string Rel(int id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + kRelType + type +
         "\" Target=\"" + target + "\"/>";
}

std::string Rels(const std::string& body) {
  return std::string(kDecl) + "<Relationships xmlns=\"" + kRelNs + "\">" + body +
         "</Relationships>";
}

std::string Xfrm(long x, long y, long cx, long cy) {
  return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/></a:xfrm>";
}

std::string PptxParagraph(const Paragraph& p) {
  std::string out = "<a:p>";
  if (p.level > 0) out += "<a:pPr lvl=\"" + std::to_string(p.level) + "\"/>";
  // The paragraph's text, then its bold ending; a line break ends a run.
  for (const std::string* part : {&p.text, &p.bold}) {
    const char* bold = part == &p.bold ? " b=\"1\"" : "";
    std::string run;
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

std::string Theme() {
  std::string colours;
  const char* names[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                         "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  const char* values[] = {"000000", "FFFFFF", "1F3A5F", "E8EEF4", "2E75B6", "C55A11",
                          "7F7F7F", "BF9000", "4472C4", "70AD47", "0563C1", "954F72"};
  for (int i = 0; i < 12; ++i) {
    colours += std::string("<a:") + names[i] + "><a:srgbClr val=\"" + values[i] +
               "\"/></a:" + names[i] + ">";
  }
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string line =
      "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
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

std::string Master() {
  auto level = [](int n, long margin, const char* bullet, int size) {
    const std::string tag = "a:lvl" + std::to_string(n) + "pPr";
    return "<" + tag + " marL=\"" + std::to_string(margin) + "\" indent=\"-285750\">" +
           "<a:spcBef><a:spcPts val=\"600\"/></a:spcBef>" + "<a:buFont typeface=\"Arial\"/>" +
           "<a:buChar char=\"" + bullet + "\"/><a:defRPr sz=\"" + std::to_string(size) +
           "\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
           "<a:latin typeface=\"+mn-lt\"/></a:defRPr></" +
           tag + ">";
  };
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

std::string TextBody(const Shape& shape, const char* bodyPr) {
  std::string paragraphs;
  for (const Paragraph& p : shape.paragraphs) paragraphs += PptxParagraph(p);
  if (paragraphs.empty()) paragraphs = "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>";
  return std::string("<p:txBody>") + bodyPr + "<a:lstStyle/>" + paragraphs + "</p:txBody>";
}

std::string NonVisual(const char* element, int id, const std::string& name, const char* inner) {
  return std::string("<p:") + element + "><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" +
         Xml(name) + "\"/>" + inner + "</p:" + element + ">";
}

// One shape of a slide's tree; `id` counts the shapes of the slide, `column`
// places the shapes without a place of their own side by side.
std::string PptxShape(const Shape& shape, int& id, size_t& column, size_t columns) {
  const long left = 838200, top = 1825625, width = 10515600, height = 4351338, gap = 304800;
  const long columnWidth = columns ? (width - gap * long(columns - 1)) / long(columns) : width;
  Place place = shape.place;
  if (!place.set() && shape.kind != Shape::Title) {
    place = {left + long(column++) * (columnWidth + gap), top, columnWidth,
             shape.kind == Shape::Box ? height / 2 : height};
  }
  const int number = id++;
  const std::string n = std::to_string(number);
  switch (shape.kind) {
    case Shape::Title:
      return "<p:sp>" +
             NonVisual("nvSpPr", number, "Title " + n,
                       "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph "
                       "type=\"title\"/></p:nvPr>") +
             "<p:spPr/>" + TextBody(shape, "<a:bodyPr/>") + "</p:sp>";
    case Shape::Body:
      return "<p:sp>" +
             NonVisual("nvSpPr", number, "Content " + n,
                       "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph idx=\"1\"/>"
                       "</p:nvPr>") +
             "<p:spPr>" + Xfrm(place.x, place.y, place.cx, place.cy) + "</p:spPr>" +
             TextBody(shape, "<a:bodyPr><a:normAutofit/></a:bodyPr>") + "</p:sp>";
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
      const size_t columnsOfTable = shape.cells.empty() ? 1 : shape.cells.front().size();
      std::string grid;
      for (size_t c = 0; c < columnsOfTable; ++c)
        grid += "<a:gridCol w=\"" + std::to_string(place.cx / long(columnsOfTable)) + "\"/>";
      std::string rows;
      for (size_t r = 0; r < shape.cells.size(); ++r) {
        rows += "<a:tr h=\"370840\">";
        for (const std::string& cell : shape.cells[r]) {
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
    case Shape::Group: {
      std::string members;
      size_t noColumn = 0;
      for (const Shape& child : shape.children) members += PptxShape(child, id, noColumn, 1);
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
    case Shape::Picture:
      return "<p:pic>" +
             NonVisual("nvPicPr", number, "Picture " + n,
                       "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>") +
             "<p:blipFill><a:blip r:embed=\"rId" + std::to_string(shape.picture + 3) +
             "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
             Xfrm(place.x, place.y, place.cx, place.cy) +
             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
  }
  return {};
}

std::string PptxSlide(const Slide& slide) {
  std::string tree;
  int id = 2;
  size_t columns = 0;
  for (const Shape& shape : slide.shapes) {
    columns += shape.kind != Shape::Title && !shape.place.set();
  }
  size_t column = 0;
  for (const Shape& shape : slide.shapes) tree += PptxShape(shape, id, column, columns);
  return std::string(kDecl) + "<p:sld" + kNs + "><p:cSld><p:spTree>" + kGroupProps + tree +
         "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// Speaker notes: the slide image and the notes placeholder, as presentation
// programs write them.
std::string NotesSlide(const Slide& slide) {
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
  std::string presentationRels =
      Rel(1, "slideMaster", "slideMasters/slideMaster1.xml") + Rel(2, "theme", "theme/theme1.xml");
  bool notes = false;
  bool pictures = false;
  for (const Slide& slide : slides) {
    notes = notes || !slide.notes.empty();
    pictures = pictures || !slide.pictures.empty();
  }
  if (pictures) types += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  std::string notesMasterId;
  if (notes) {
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
  for (size_t i = 0; i < slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/ppt/slides/slide" + n + ".xml\" ContentType=\"" + ct +
             "presentationml.slide+xml\"/>";
    presentationRels += Rel(int(i) + 3, "slide", "slides/slide" + n + ".xml");
    slideIds += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" +
                std::to_string(i + 3) + "\"/>";
    if (!slides[i].notes.empty()) {
      types += "<Override PartName=\"/ppt/notesSlides/notesSlide" + n + ".xml\" ContentType=\"" +
               ct + "presentationml.notesSlide+xml\"/>";
    }
  }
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
  if (notes) {
    package.Add("ppt/notesMasters/notesMaster1.xml", NotesMaster());
    package.Add("ppt/notesMasters/_rels/notesMaster1.xml.rels",
                Rels(Rel(1, "theme", "../theme/theme2.xml")));
    package.Add("ppt/theme/theme2.xml", Theme());
  }
  int media = 0;
  for (size_t i = 0; i < slides.size(); ++i) {
    const Slide& slide = slides[i];
    const std::string n = std::to_string(i + 1);
    package.Add("ppt/slides/slide" + n + ".xml", PptxSlide(slide));
    std::string rels = Rel(1, "slideLayout", "../slideLayouts/slideLayout1.xml");
    if (!slide.notes.empty()) {
      rels += Rel(2, "notesSlide", "../notesSlides/notesSlide" + n + ".xml");
      package.Add("ppt/notesSlides/notesSlide" + n + ".xml", NotesSlide(slide));
      package.Add("ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels",
                  Rels(Rel(1, "notesMaster", "../notesMasters/notesMaster1.xml") +
                       Rel(2, "slide", "../slides/slide" + n + ".xml")));
    }
    for (size_t k = 0; k < slide.pictures.size(); ++k) {
      // Pictures are stored, not compressed again, as presentation programs do.
      const std::string name = "image" + std::to_string(++media) + ".png";
      rels += Rel(int(k) + 3, "image", "../media/" + name);
      package.Add("ppt/media/" + name, slide.pictures[k], true);
    }
    package.Add("ppt/slides/_rels/slide" + n + ".xml.rels", Rels(rels));
  }
  package.Close();
}

namespace {

// OpenDocument text: runs of spaces, tabs and line breaks as elements.
std::string OdfText(const std::string& text) {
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
      size_t run = 0;
      while (i < text.size() && text[i] == ' ') ++run, ++i;
      out += "<text:s text:c=\"" + std::to_string(run) + "\"/>";
    } else {
      out += Xml(std::string(1, c));
      ++i;
    }
  }
  return out;
}

std::string OdpParagraph(const char* style, const std::string& text) {
  return std::string("<text:p text:style-name=\"") + style + "\">" + OdfText(text) + "</text:p>";
}

std::string OdpSlide(const Slide& slide, size_t number) {
  std::string frames;
  size_t columns = 0;
  for (const Shape& shape : slide.shapes) columns += shape.kind != Shape::Title;
  const double left = 1.4, top = 3.2, width = 25.2, height = 11.0, gap = 0.8;
  const double columnWidth =
      columns ? (width - gap * double(columns - 1)) / double(columns) : width;
  size_t column = 0;
  char geometry[160];
  for (const Shape& shape : slide.shapes) {
    std::string body;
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
          if (!open) body += "<text:list-item>", open = true;
          body += "<text:list><text:list-item>" + OdpParagraph("P3", p.text) +
                  "</text:list-item></text:list>";
        }
      }
      if (open) body += "</text:list-item>";
      body += "</text:list>";
    } else {
      for (const Paragraph& p : shape.paragraphs) {
        body += OdpParagraph(shape.kind == Shape::Title ? "P1" : "P4", p.text);
      }
    }
    if (shape.kind == Shape::Title) {
      std::snprintf(geometry, sizeof geometry,
                    "svg:x=\"1.4cm\" svg:y=\"0.6cm\" svg:width=\"25.2cm\" svg:height=\"2.2cm\"");
      frames += std::string("<draw:frame presentation:style-name=\"pr1\" draw:layer=\"layout\" ") +
                geometry + " presentation:class=\"title\"><draw:text-box>" + body +
                "</draw:text-box></draw:frame>";
      continue;
    }
    const double x = left + double(column++) * (columnWidth + gap);
    std::snprintf(geometry, sizeof geometry,
                  "svg:x=\"%.2fcm\" svg:y=\"%.2fcm\" svg:width=\"%.2fcm\" svg:height=\"%.2fcm\"", x,
                  top, columnWidth, shape.kind == Shape::Body ? height : height / 2);
    if (shape.kind == Shape::Body) {
      frames += std::string("<draw:frame presentation:style-name=\"pr2\" draw:layer=\"layout\" ") +
                geometry + " presentation:class=\"outline\"><draw:text-box>" + body +
                "</draw:text-box></draw:frame>";
    } else {
      frames += std::string("<draw:frame draw:style-name=\"gr1\" draw:layer=\"layout\" ") +
                geometry + "><draw:text-box>" + body + "</draw:text-box></draw:frame>";
    }
  }
  return "<draw:page draw:name=\"page" + std::to_string(number) +
         "\" draw:master-page-name=\"Default\">" + frames + "</draw:page>";
}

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
