// Groups' members, tables' cells and notes texts of PowerPoint 97-2003 decks,
// read when asked for, on decks assembled byte by byte and on one written by
// LibreOffice.

#include <gtest/gtest.h>

#include <QFile>
#include <utility>

#include "base/Failure.h"
#include "engine/SlideText.h"
#include "engine/deck/DeckTexts.h"
#include "engine/ppt/PowerPoint.h"
#include "support/Corpus.h"
#include "support/PptBuilder.h"
#include "support/TestPaths.h"

using namespace pptfixture;
using tabulon::Include;

namespace {

const QString kName = QStringLiteral("/decks/include.ppt");
const Include kAll{.groups = true, .tables = true, .notes = true, .charts = true, .smartart = true};

tabulon::Deck ReadDeck(const QByteArray& file, const Include& include) {
  return tabulon::ppt::ReadCompoundBytes(file, kName, QDate(2024, 1, 2), include);
}

// One line per text the deck gives with `include`: where it stands, then the
// text ("g" a group member with its path, "t" a table cell, "n" notes).
QString Describe(const tabulon::Deck& deck, const Include& include) {
  QString out;
  tabulon::ForEachText(deck, include, [&](const tabulon::DeckTextItem& item) {
    using Kind = tabulon::DeckTextItem::Kind;
    out += QStringLiteral("%1.%2").arg(item.slide).arg(item.shape);
    if (item.kind == Kind::Group) {
      out += QStringLiteral(" g");
      for (int p : item.path) out += QStringLiteral("/%1").arg(p);
    }
    if (item.kind == Kind::Table) out += QStringLiteral(" t%1,%2").arg(item.row).arg(item.column);
    if (item.kind == Kind::Notes) out += QStringLiteral(" n");
    out += QStringLiteral(" ") + *item.text + QStringLiteral("\n");
  });
  return out;
}

QString FailureOf(const QByteArray& file, const Include& include) {
  try {
    ReadDeck(file, include);
  } catch (const tabulon::Failure& failure) {
    return failure.description();
  }
  return {};
}

QByteArray Text(const QString& text) {
  return Textbox({TextHeader(), Chars(text)});
}
QByteArray TextBox(const char* text) {
  return TextShape({TextHeader(), Chars(QString::fromUtf8(text))});
}

QByteArray I32(int32_t v) {
  return U32(static_cast<uint32_t>(v));
}

// A shape of a group or table, placed by its anchor within the group.
QByteArray Anchored(uint16_t type, int32_t top, int32_t left, const QByteArray& textbox) {
  static uint32_t spid = 4096;
  std::vector<QByteArray> parts{
      Rec(0xF00A, U32(++spid) + U32(0xA02), type, 2),
      Rec(0xF00F, I32(left) + I32(top) + I32(left + 90) + I32(top + 90)),
  };
  if (!textbox.isEmpty()) parts.push_back(textbox);
  return Box(0xF004, parts);
}

QByteArray Cell(int32_t top, int32_t left, const QString& text) {
  return Anchored(1, top, left, text.isNull() ? Textbox({}) : Text(text));
}

// A group marked as a table: the table bit in the tertiary shape options of
// the group's own description.
QByteArray Table(const std::vector<QByteArray>& members) {
  const QByteArray own =
      Box(0xF004, {Rec(0xF00A, U32(4000) + U32(0x201), 0, 2),
                   Rec(0xF122, U16(0x039F) + U32(1) + U16(0x03A0) + U32(0x12), 2, 3)});
  std::vector<QByteArray> parts{own};
  parts.insert(parts.end(), members.begin(), members.end());
  return Box(0xF003, parts);
}

// Groups in groups, a table with merged cells, an empty cell and borders, a
// table inside a group, notes with several paragraphs and one taken from the
// notes list's outline text, and a slide without notes.
QByteArray Sample() {
  const QByteArray border = Anchored(20, 0, 0, {});
  return DeckWithNotes(
      {
          {{TextBox("top"),
            Group({TextBox("g1"), Group({TextBox("g2a"), Sp(75, 0), TextBox("g2b")})}),
            // cells out of order; AB spans two columns, F two rows
            Table({Cell(0, 200, QStringLiteral("C")), Cell(0, 0, QStringLiteral("AB")), border,
                   Cell(100, 0, QStringLiteral("D1\rD2")), Cell(100, 100, {}),
                   Cell(100, 200, QStringLiteral("F")), Cell(200, 0, QStringLiteral("G")),
                   Cell(200, 100, QStringLiteral("H"))}),
            Group({Table({Cell(5, 5, QStringLiteral("in"))}), TextBox("after")})},
           7},
          {{TextBox("second")}},
      },
      {{7,
        {Placeholder(0x0B), Placeholder(0x0C, Text(QStringLiteral("n1\rn2"))),
         Placeholder(0x0A, Text(QStringLiteral("footer"))), TextBox("loose"),
         Placeholder(0x0C, Textbox({TextHeader(), OutlineRef(0)}))},
        {TextHeader(), Chars(QStringLiteral("from the list"))}}});
}

TEST(PptInclude, EachKindGivesItsTextsInOrder) {
  const QByteArray file = Sample();
  const struct {
    Include include;
    const char* want;
  } cases[] = {
      {kAll,
       "1.1 top\n1.2 g/2/1 g1\n1.2 g/2/2/1 g2a\n1.2 g/2/2/3 g2b\n"
       "1.3 t1,1 AB\n1.3 t1,3 C\n1.3 t2,1 D1\rD2\n1.3 t2,2 \n1.3 t2,3 F\n1.3 t3,1 G\n1.3 t3,2 H\n"
       "1.4 t1,1 in\n1.4 g/4/2 after\n1.2 n n1\rn2\n1.5 n from the list\n2.1 second\n"},
      {{true, false, false},
       "1.1 top\n1.2 g/2/1 g1\n1.2 g/2/2/1 g2a\n1.2 g/2/2/3 g2b\n"
       "1.4 g/4/2 after\n2.1 second\n"},
      {{false, true, false},
       "1.1 top\n1.3 t1,1 AB\n1.3 t1,3 C\n1.3 t2,1 D1\rD2\n1.3 t2,2 \n1.3 t2,3 F\n1.3 t3,1 G\n"
       "1.3 t3,2 H\n2.1 second\n"},
      {{false, false, true}, "1.1 top\n1.2 n n1\rn2\n1.5 n from the list\n2.1 second\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(ReadDeck(file, c.include), c.include).toStdString(), c.want);
  }
  // The grids the tables span: the merges leave no row or column empty.
  const tabulon::Deck deck = ReadDeck(file, kAll);
  const auto& shapes = deck.slides[0].shapes;
  EXPECT_EQ(std::pair(shapes[2].rows, shapes[2].columns), std::pair(3, 3));
  EXPECT_EQ(std::pair(shapes[3].members[0].rows, shapes[3].members[0].columns), std::pair(1, 1));
}

TEST(PptInclude, NothingIncludedReadsTheDeckAsBefore) {
  const tabulon::Deck deck = ReadDeck(Sample(), {});
  ASSERT_EQ(deck.slides.size(), 2u);
  const auto& shapes = deck.slides[0].shapes;
  ASSERT_EQ(shapes.size(), 4u);
  using Kind = tabulon::Shape::Kind;
  EXPECT_EQ(shapes[1].kind, Kind::Group);
  EXPECT_EQ(shapes[2].kind, Kind::Table);
  EXPECT_EQ(shapes[3].kind, Kind::Group);
  for (const auto& slide : deck.slides) {
    EXPECT_TRUE(slide.notes.empty());
    for (const auto& shape : slide.shapes) {
      EXPECT_TRUE(shape.members.empty());
      EXPECT_TRUE(shape.cells.empty());
      EXPECT_EQ(shape.rows + shape.columns, 0);
      EXPECT_FALSE(shape.hasTextFrame && shape.kind != Kind::Other);
    }
  }
  EXPECT_EQ(TextOf(deck), QStringLiteral("top\r\nsecond\r\n"));
  EXPECT_EQ(TextOf(ReadDeck(Sample(), kAll)), TextOf(deck));
}

TEST(PptInclude, DamageInWhatIsIncludedFailsOnlyWhenAskedFor) {
  // A table cell without a position.
  const QByteArray file =
      DeckWithNotes({{{TextBox("x"), Table({Sp(1, 0, Text(QStringLiteral("c")))})}}});
  const QString failure = FailureOf(file, {false, true, false});
  EXPECT_TRUE(failure.contains(kName) && failure.contains(QLatin1StringView("no position")))
      << failure.toStdString();
  EXPECT_EQ(TextOf(ReadDeck(file, {})), QStringLiteral("x\r\n"));
}

// Groups nested past the limit, and notes pages that are missing or cannot
// be read, are left out and listed; the rest of the deck comes.
TEST(PptInclude, WhatCannotBeReadIsLeftOutAndListed) {
  using tabulon::LeftOut;
  using What = LeftOut::What;
  using Why = LeftOut::Why;
  QByteArray deep = Group({TextBox("deep")});
  for (int i = 0; i < 64; ++i) deep = Group({deep});  // 65 groups
  QByteArray deepest = Group({TextBox("deepest")});
  for (int i = 0; i < 63; ++i) deepest = Group({deepest});  // 64 groups
  const NotesSpec notes{7, {Placeholder(0x0C, Text(QStringLiteral("n")))}, {}};
  const struct {
    const char* name;
    QByteArray file;
    Include include;
    QString text;
    std::vector<LeftOut> leftOut;
  } cases[] = {
      {"GroupsTooDeep",
       DeckWithNotes({{{TextBox("x"), deep, deepest}}}),
       {true, false, false},
       QStringLiteral("x\r\ndeepest\r\n"),
       {{1, What::DeepGroups, Why::TooDeep}}},
      // The second slide refers to notes 9, which the notes list does not hold.
      {"NotesNotListed",
       DeckWithNotes({{{TextBox("x")}, 7}, {{TextBox("y")}, 9}}, {notes}),
       {false, false, true},
       QStringLiteral("x\r\nn\r\ny\r\n"),
       {{2, What::Notes, Why::Missing}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tabulon::Deck deck = ReadDeck(c.file, c.include);
    EXPECT_EQ(tabulon::DeckText(deck, c.include), c.text);
    EXPECT_EQ(deck.leftOut, c.leftOut);
    EXPECT_TRUE(ReadDeck(c.file, {}).leftOut.empty());
  }
}

// fixtures/include.fodp as LibreOffice writes it to .ppt (fixtures/make.sh):
// the same groups and merged table as Sample(); notes on the first slide and
// an empty notes body on the second.
TEST(PptInclude, LibreOfficeDeck) {
  const QString dir = tabulon::test::SourceDir() + QStringLiteral("/tests/ppt/fixtures/");
  auto slurp = [&](const char* name) {
    QFile file(dir + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
  };
  const QByteArray file = PptFile(slurp("include.current-user"), slurp("include.document"));
  EXPECT_EQ(Describe(ReadDeck(file, kAll), kAll).toStdString(),
            "1.1 top\n1.2 g/2/1 g1\n1.2 g/2/2/1 g2a\n1.2 g/2/2/2 g2b\n"
            "1.3 t1,1 AB\n1.3 t1,3 C\n1.3 t2,1 D1\rD2\n1.3 t2,2 \n1.3 t2,3 F\n1.3 t3,1 G\n"
            "1.3 t3,2 H\n1.2 n note one\rnote two\n2.1 second\n2.2 n \n");
}

// Decks of the corpus saved by the presentation application, as an
// independent reading (scripts/ppt-include-text.py) and LibreOffice's
// conversion to OpenDocument read them: a 3 by 4 table of empty cells, groups
// in groups (one member of which ends in an empty paragraph), notes pages.
TEST(PptInclude, CorpusDecks) {
  ASSERT_TRUE(tabulon::test::CorpusPresent());
  const struct {
    const char* file;
    const char* want;
  } cases[] = {
      {"apache-tika/testPPT_groups.ppt",
       "1.1 MyTitle\n1.2 t1,1 \n1.2 t1,2 \n1.2 t1,3 \n1.2 t1,4 \n1.2 t2,1 \n1.2 t2,2 \n"
       "1.2 t2,3 \n1.2 t2,4 \n1.2 t3,1 \n1.2 t3,2 \n1.2 t3,3 \n1.2 t3,4 \n"
       "1.3 g/3/1 Text box3\n1.3 g/3/2/1 Text box1\n1.3 g/3/2/2 Text box2\r\n"
       "1.4 g/4/1 Text box4\n1.5 g/5/1 Text box5 tika link\n1.6 g/6/1 WordArt1\n"
       "1.6 g/6/2 WordArt2\n1.7 Ungrouped text box\n"},
      {"apache-poi/SampleShow.ppt",
       "1.1 Title of the first slide\n"
       "1.2 Subtitle of the first slide\r\rThis bit is in italic green\n"
       "1.2 n I am the notes of the first slide\n2.1 This is the second slide\n"
       "2.2 It has bullet points on it\rThey\u2019re fun, aren\u2019t they?\rEspecially in a "
       "different font like Arial Black at 16 point!\n"
       "2.2 n These are the notes of the 2nd slide\rTHIS LINE IS BOLD\n"},
  };
  for (const auto& c : cases) {
    QFile file(tabulon::test::CorpusDir() + QStringLiteral("/") + QLatin1StringView(c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    EXPECT_EQ(Describe(ReadDeck(file.readAll(), kAll), kAll), QString::fromUtf8(c.want)) << c.file;
  }
}

}  // namespace
