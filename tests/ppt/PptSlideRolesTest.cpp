// What a PowerPoint 97-2003 deck says of its slides and shapes beyond their
// text: the slides hidden in the show, and the role of each placeholder on a
// slide. Both are read in every reading, whatever it includes.

#include <gtest/gtest.h>

#include <QFile>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/deck/TextRecords.h"
#include "engine/ppt/PowerPoint.h"
#include "support/Corpus.h"
#include "support/PptBuilder.h"
#include "support/TestPaths.h"

using namespace pptfixture;
using tabulon::Include;
using Role = tabulon::Shape::Placeholder;

namespace {

const Include kAll{.groups = true, .tables = true, .notes = true, .charts = true, .smartart = true};

tabulon::Deck ReadDeck(const QByteArray& file, const Include& include = {}) {
  return tabulon::ppt::ReadCompoundBytes(file, QStringLiteral("/decks/roles.ppt"),
                                         QDate(2024, 1, 2), include);
}

QByteArray Text(const char* text) {
  return Textbox({TextHeader(), Chars(QString::fromUtf8(text))});
}

// The kinds of placeholder a slide can hold and the role each plays.
const struct {
  uint8_t kind;
  Role role;
} kKinds[] = {
    {0x00, Role::None},      // a placeholder atom that names no placeholder
    {0x01, Role::Title},     // master title
    {0x03, Role::Title},     // master centred title
    {0x0D, Role::Title},     // title
    {0x0F, Role::Title},     // centred title
    {0x11, Role::Title},     // vertical title
    {0x04, Role::Subtitle},  // master subtitle
    {0x10, Role::Subtitle},  // subtitle
    {0x02, Role::Body},      // master body
    {0x0E, Role::Body},      // body
    {0x12, Role::Body},      // vertical body
    {0x13, Role::Body},      // object
    {0x19, Role::Body},      // vertical object
    {0x0C, Role::Body},      // notes body
    {0x07, Role::Other},     // date
    {0x08, Role::Other},     // slide number
    {0x09, Role::Other},     // footer
    {0x0A, Role::Other},     // header
    {0x0B, Role::Other},     // notes slide image
    {0x14, Role::Other},     // chart
    {0x15, Role::Other},     // table
    {0x16, Role::Other},     // clip art
    {0x17, Role::Other},     // organisation chart
    {0x18, Role::Other},     // media
    {0x1A, Role::Other},     // picture
    {0x7F, Role::Other},     // a kind this reader does not know
};

// Slide 1: a title, a subtitle, a text box, a group whose own description is
// a placeholder holding a member that is one too, a placeholder whose atom is
// cut short. Slide 2, hidden: every kind of placeholder. Slide 3: a slide-show
// atom without the hidden bit. Slide 4: one too short to hold the flags.
QByteArray Sample() {
  std::vector<QByteArray> everyKind;
  for (const auto& k : kKinds) everyKind.push_back(Placeholder(k.kind, Text("p")));
  const QByteArray cutAtom = Box(0xF004, {Rec(0xF00A, U32(9000) + U32(0xA20), 1, 2),
                                          Box(0xF011, {Rec(0x0BC3, U32(0))}), Text("cut")});
  return SimpleDeck({{Placeholder(0x0F, Text("Title")), Placeholder(0x10, Text("Sub")),
                      TextShape({TextHeader(), Chars(QStringLiteral("free"))}),
                      Box(0xF003, {Placeholder(0x15), Placeholder(0x0E, Text("member"))}), cutAtom},
                     everyKind,
                     {TextShape({TextHeader(), Chars(QStringLiteral("shown"))})},
                     {TextShape({TextHeader(), Chars(QStringLiteral("short"))})}},
                    {}, 1,
                    {{},
                     SlideShowInfo(0x0015),
                     SlideShowInfo(0x0011),
                     Rec(0x03F9, U32(0) + U32(0) + U16(0x0404))});
}

TEST(PptSlideRoles, HiddenSlidesAndPlaceholderRolesInEveryReading) {
  for (const Include& include : {Include{}, kAll}) {
    const tabulon::Deck deck = ReadDeck(Sample(), include);
    ASSERT_EQ(deck.slides.size(), 4u);
    EXPECT_FALSE(deck.slides[0].hidden);
    EXPECT_TRUE(deck.slides[1].hidden);
    EXPECT_FALSE(deck.slides[2].hidden);
    EXPECT_FALSE(deck.slides[3].hidden);

    const auto& first = deck.slides[0].shapes;
    ASSERT_EQ(first.size(), 5u);
    const Role want[] = {Role::Title, Role::Subtitle, Role::None, Role::Other, Role::None};
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].placeholder, want[i]) << i;
    // A group's members are no placeholders of the slide.
    if (include.groups) {
      ASSERT_EQ(first[3].members.size(), 1u);
      EXPECT_EQ(first[3].members[0].placeholder, Role::None);
    }
    EXPECT_EQ(first[4].text, QStringLiteral("cut"));

    const auto& second = deck.slides[1].shapes;
    ASSERT_EQ(second.size(), std::size(kKinds));
    for (size_t i = 0; i < second.size(); ++i) {
      EXPECT_EQ(second[i].placeholder, kKinds[i].role) << int{kKinds[i].kind};
      EXPECT_EQ(second[i].text, QStringLiteral("p"));
    }
    EXPECT_EQ(deck.slides[2].shapes[0].placeholder, Role::None);
  }
}

// Writes each record as one line: its fields, name=value, in their order.
struct LineWriter {
  QString out;
  void begin() {}
  void file(const tabulon::TextRecordFile&) {}
  void number(const char* name, int value) {
    out += QStringLiteral("%1=%2 ").arg(QLatin1StringView(name)).arg(value);
  }
  void flag(const char* name) { out += QLatin1StringView(name) + QStringLiteral(" "); }
  void word(const char* name, const char* value) {
    out += QStringLiteral("%1=%2 ").arg(QLatin1StringView(name), QLatin1StringView(value));
  }
  void numbers(const char* name, const std::vector<int>& values) {
    out += QLatin1StringView(name) + QStringLiteral("=");
    for (int v : values) out += QStringLiteral("/%1").arg(v);
    out += QStringLiteral(" ");
  }
  void text(const char* name, const QString& value) {
    out += QStringLiteral("%1=%2").arg(QLatin1StringView(name), value);
  }
  void end() { out += QStringLiteral("\n"); }
};

TEST(PptSlideRoles, RecordsCarryTheHiddenSlideAndThePlaceholder) {
  const QByteArray file =
      SimpleDeck({{Placeholder(0x0D, Text("T")),
                   Box(0xF003, {Placeholder(0x13), Placeholder(0x0E, Text("m"))})},
                  {Placeholder(0x0E, Text("B")), Placeholder(0x07, Text("D")),
                   TextShape({TextHeader(), Chars(QStringLiteral("x"))})}},
                 {}, 1, {{}, SlideShowInfo(0x0015)});
  const Include groups{.groups = true};
  LineWriter writer;
  tabulon::WriteTextRecords(QStringLiteral("roles.ppt"), ReadDeck(file, groups), groups, writer);
  EXPECT_EQ(writer.out.toStdString(),
            "slide=1 shape=1 placeholder=title text=T\n"
            "slide=1 shape=2 kind=group path=/2/1 text=m\n"
            "slide=2 hidden shape=1 placeholder=body text=B\n"
            "slide=2 hidden shape=2 placeholder=other text=D\n"
            "slide=2 hidden shape=3 text=x\n");
}

// fixtures/hidden.fodp as LibreOffice writes it to .ppt (fixtures/make.sh):
// the second of three slides hidden; every slide has a slide-show atom.
TEST(PptSlideRoles, LibreOfficeHiddenSlide) {
  const QString dir = tabulon::test::SourceDir() + QStringLiteral("/tests/ppt/fixtures/");
  auto slurp = [&](const char* name) {
    QFile file(dir + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
  };
  const tabulon::Deck deck =
      ReadDeck(PptFile(slurp("hidden.current-user"), slurp("hidden.document")));
  ASSERT_EQ(deck.slides.size(), 3u);
  EXPECT_EQ(TextOf(deck), QStringLiteral("shown\r\nhidden\r\nshown again\r\n"));
  EXPECT_FALSE(deck.slides[0].hidden);
  EXPECT_TRUE(deck.slides[1].hidden);
  EXPECT_FALSE(deck.slides[2].hidden);
}

// Decks the presentation application saved: a title slide (centred title and
// subtitle), slides with a title and a body or object placeholder, text boxes
// that are none, and a table placed in an object placeholder, with its grid.
TEST(PptSlideRoles, CorpusDecks) {
  ASSERT_TRUE(tabulon::test::CorpusPresent());
  const struct {
    const char* file;
    const char* want;  // per slide, "h" if hidden, then each top-level shape's role
  } cases[] = {
      {"apache-poi/SampleShow.ppt", "TS|TB|"},
      {"apache-poi/bullets.ppt", "TB|--|"},
      {"apache-tika/testPPT_groups.ppt", "TB-----|"},
  };
  for (const auto& c : cases) {
    QFile file(tabulon::test::CorpusDir() + QStringLiteral("/") + QLatin1StringView(c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    const tabulon::Deck deck = ReadDeck(file.readAll(), kAll);
    QString got;
    for (const auto& slide : deck.slides) {
      if (slide.hidden) got += u'h';
      for (const auto& shape : slide.shapes)
        got += QStringLiteral("-TSBO")[static_cast<int>(shape.placeholder)];
      got += u'|';
    }
    EXPECT_EQ(got.toStdString(), c.want) << c.file;
  }
  // The 3 by 4 table of empty cells on the groups deck.
  QFile groups(tabulon::test::CorpusDir() + QStringLiteral("/apache-tika/testPPT_groups.ppt"));
  ASSERT_TRUE(groups.open(QIODevice::ReadOnly));
  const tabulon::Deck deck = ReadDeck(groups.readAll(), kAll);
  const tabulon::Shape& table = deck.slides[0].shapes[1];
  EXPECT_EQ(std::pair(table.rows, table.columns), std::pair(3, 4));
}

}  // namespace
