// The shared reader suite over .ppt decks, assembled record by record.
#include <QFile>

#include "base/FileName.h"
#include "engine/SharedReaderSuite.h"
#include "support/PptBuilder.h"

namespace tabulon::test {

namespace {

// Writes the deck as a .ppt file in dir, named after deck.name, and returns its path, or an empty
// string after recording a test failure.
QString WritePptDeck(const SuiteDeck& deck, const QTemporaryDir& dir) {
  using namespace pptfixture;
  // Paragraphs are joined with '\r', so {"a", "b"} becomes the single text "a\rb" in one text
  // shape.
  auto textbox = [](const std::vector<std::string>& paragraphs) {
    // With no paragraphs the shape still carries a textbox, but one holding no records.
    if (paragraphs.empty()) return Sp(202, 0, Textbox({}));
    QStringList text;
    for (const std::string& p : paragraphs) text << TextFromUtf8(p);
    return TextShape({TextHeader(), Chars(text.join(u'\r'))});
  };
  std::vector<std::vector<QByteArray>> slides;
  for (const auto& slide : deck.slides) {
    std::vector<QByteArray> shapes;
    for (const SuiteShape& shape : slide) {
      switch (shape.kind) {
        case SuiteShape::TextBox:
          shapes.push_back(textbox(shape.paragraphs));
          break;
        case SuiteShape::Picture:
          shapes.push_back(Sp(75, 0));
          break;
        case SuiteShape::GroupOfTextBoxes: {
          std::vector<QByteArray> members;
          // Each paragraph becomes its own one-paragraph text box member of the group.
          for (const std::string& p : shape.paragraphs) members.push_back(textbox({p}));
          shapes.push_back(Group(members));
          break;
        }
      }
    }
    slides.push_back(shapes);
  }
  const QString path = dir.filePath(QString::fromStdString(deck.name + ".ppt"));
  QFile file(path);
  // write returns -1 on failure, and when open fails write is never tried.
  if (!file.open(QIODevice::WriteOnly) || file.write(SimpleDeck(slides)) < 0) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return {};
  }
  return path;
}

}  // namespace

// The parameter's format, "ppt", names the instantiated tests.
INSTANTIATE_TEST_SUITE_P(Ppt, SharedReaderSuite,
                         ::testing::Values(ReaderUnderTest{"ppt", &WritePptDeck}),
                         [](const auto& info) { return info.param.format; });

}  // namespace tabulon::test
