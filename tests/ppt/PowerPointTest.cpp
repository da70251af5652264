// Slides, shapes and text of PowerPoint 97-2003 records, on decks assembled
// byte by byte.

#include <gtest/gtest.h>

#include <QFile>

#include "base/Failure.h"
#include "engine/ppt/PowerPoint.h"
#include "support/PptBuilder.h"
#include "support/TestPaths.h"

using namespace pptfixture;

namespace {

const QString kName = QStringLiteral("/decks/fixture.ppt");

QString Read(const QByteArray& file) {
  return TextOf(tabulon::ppt::ReadCompoundBytes(file, kName, QDate(2024, 1, 2)));
}

// The description of the failure reading `file` gives, or "" when it reads.
QString FailureOf(const QByteArray& file) {
  try {
    tabulon::ppt::ReadCompoundBytes(file, kName, QDate(2024, 1, 2));
  } catch (const tabulon::Failure& failure) {
    return failure.description();
  }
  return {};
}

QByteArray Text(const QString& text) {
  return Textbox({TextHeader(), Chars(text)});
}

TEST(PowerPoint, ShapesAfterTheGroupRecordWithTextFramesByKind) {
  const QByteArray file = SimpleDeck({{
      Sp(1, 0, Text(QStringLiteral("rect"))),  // rectangle with text
      Sp(1, 0),                                // rectangle without a text box
      Sp(20, 0),                               // line: an auto shape with a text frame
      Sp(1, 0x100, Text(QStringLiteral("connector flag"))), Sp(32, 0),  // straight connector
      Sp(75, 0, Text(QStringLiteral("picture"))),                       // picture frame
      Sp(201, 0),                                                       // host control
      Sp(1, 0x10),                                                      // OLE object
      Sp(24, 0), Sp(136, 0, Text(QStringLiteral("wordart"))),           // legacy WordArt
      Group({TextShape({TextHeader(), Chars(QStringLiteral("in group"))})}),
      Sp(0, 0, Text(QStringLiteral("freeform"))),
      TextShape({TextHeader(), Chars(QStringLiteral("box"))}),
      Sp(202, 0, Textbox({})),  // empty placeholder as LibreOffice writes it
  }});
  const tabulon::Deck deck = tabulon::ppt::ReadCompoundBytes(file, kName, QDate(2024, 1, 2));
  ASSERT_EQ(deck.slides.size(), 1u);
  EXPECT_EQ(deck.slides[0].shapes.size(), 14u);  // neither the group record nor the background
  EXPECT_EQ(TextOf(deck), QStringLiteral("rect\r\n\r\n\r\nfreeform\r\nbox\r\n\r\n"));
}

TEST(PowerPoint, SlidesFollowTheSlideListAndTextKeepsItsCharacters) {
  // The slide records are stored in one order and listed in another.
  DocumentStream s;
  const uint32_t a = s.add(SlideRecord({TextShape({TextHeader(), Chars(QStringLiteral("A"))})}));
  const uint32_t b = s.add(SlideRecord({TextShape({TextHeader(),
                                                   Chars(QStringLiteral("North\rSouth\x0b"
                                                                        "East\tX   Y")),
                                                   Rec(0x0FA1, QByteArray(10, '\0'))})}));
  const uint32_t c = s.add(SlideRecord({TextShape({TextHeader(), Bytes("caf\xE9")})}));
  const uint32_t d = s.add(DocumentRecord({SlidePersist(4), SlidePersist(3), SlidePersist(2)}));
  const uint32_t edit = s.edit({{1, d}, {2, a}, {3, b}, {4, c}}, 1, 0);
  EXPECT_EQ(Read(PptFile(CurrentUser(edit), s.bytes)), QString::fromUtf8("café\r\nNorth\rSouth\x0b"
                                                                         "East\tX   Y\r\nA\r\n"));
}

TEST(PowerPoint, OutlineTextReferenceTakesTheSlideListText) {
  const QByteArray file = SimpleDeck({{Sp(1, 0x20, Textbox({OutlineRef(1)}))}},
                                     {{TextHeader(0), Chars(QStringLiteral("Title")), TextHeader(1),
                                       Chars(QStringLiteral("Body"))}});
  EXPECT_EQ(Read(file), QStringLiteral("Body\r\n"));

  const QByteArray missing = SimpleDeck({{Sp(1, 0x20, Textbox({OutlineRef(2)}))}},
                                        {{TextHeader(0), Chars(QStringLiteral("Title"))}});
  EXPECT_TRUE(FailureOf(missing).contains(QStringLiteral("damaged")));
}

TEST(PowerPoint, FieldsShowSlideNumberAndToday) {
  // Slide numbers start at 5; the field is on the second slide.
  const QByteArray file =
      SimpleDeck({{},
                  {TextShape({TextHeader(), Chars(QStringLiteral("Page *")), SlideNumberAt(5)}),
                   TextShape({TextHeader(), Chars(QStringLiteral("* on *")), DateTimeAt(0),
                              SlideNumberAt(5)})}},
                 {}, 5);
  EXPECT_EQ(Read(file), QStringLiteral("Page 6\r\n1/2/2024 on 6\r\n"));
}

TEST(PowerPoint, NewestEditWins) {
  DocumentStream s;
  const uint32_t old =
      s.add(SlideRecord({TextShape({TextHeader(), Chars(QStringLiteral("old"))})}));
  const uint32_t doc = s.add(DocumentRecord({SlidePersist(2)}));
  const uint32_t first = s.edit({{1, doc}, {2, old}}, 1, 0);
  const uint32_t fresh =
      s.add(SlideRecord({TextShape({TextHeader(), Chars(QStringLiteral("new"))})}));
  const uint32_t second = s.edit({{2, fresh}}, 1, first);
  EXPECT_EQ(Read(PptFile(CurrentUser(second), s.bytes)), QStringLiteral("new\r\n"));
  EXPECT_EQ(Read(PptFile(CurrentUser(first), s.bytes)), QStringLiteral("old\r\n"));

  // An edit that points to itself: the older edit before it is still found.
  DocumentStream t;
  const uint32_t slide =
      t.add(SlideRecord({TextShape({TextHeader(), Chars(QStringLiteral("kept"))})}));
  const uint32_t document = t.add(DocumentRecord({SlidePersist(2)}));
  const uint32_t base = t.edit({{1, document}, {2, slide}}, 1, 0);
  const uint32_t self = static_cast<uint32_t>(t.bytes.size()) + 16;  // after its 16-byte directory
  ASSERT_EQ(t.edit({{1, document}}, 1, self), self);
  EXPECT_EQ(Read(PptFile(CurrentUser(self), t.bytes)), QStringLiteral("kept\r\n"));
  (void)base;
}

TEST(PowerPoint, DualStorageIsRead) {
  DocumentStream s;
  const uint32_t slide =
      s.add(SlideRecord({TextShape({TextHeader(), Chars(QStringLiteral("97"))})}));
  const uint32_t doc = s.add(DocumentRecord({SlidePersist(2)}));
  const uint32_t edit = s.edit({{1, doc}, {2, slide}}, 1, 0);
  const QByteArray file =
      BuildCompoundFile({{QStringLiteral("PP40"), QByteArray(64, 'x')},
                         {QStringLiteral("PP97_DUALSTORAGE/Current User"), CurrentUser(edit)},
                         {QStringLiteral("PP97_DUALSTORAGE/PowerPoint Document"), s.bytes}})
          .bytes;
  EXPECT_EQ(Read(file), QStringLiteral("97\r\n"));
}

TEST(PowerPoint, FilesThatCannotBeReadSayWhy) {
  DocumentStream s;
  const uint32_t doc = s.add(DocumentRecord({}));
  const uint32_t edit = s.edit({{1, doc}}, 1, 0);
  DocumentStream enc;
  const uint32_t encDoc = enc.add(DocumentRecord({}));
  const uint32_t encEdit = enc.edit({{1, encDoc}}, 1, 0, true);
  DocumentStream self;
  const uint32_t selfDoc = self.add(DocumentRecord({}));
  const uint32_t selfEdit = static_cast<uint32_t>(self.bytes.size()) + 16;
  self.edit({{1, selfDoc}}, 1, selfEdit);
  // A slide record whose length runs past the end of the stream.
  DocumentStream overrun;
  const uint32_t overDoc = overrun.add(DocumentRecord({SlidePersist(2)}));
  const uint32_t overSlide = overrun.add(SlideRecord({}));
  Put32(overrun.bytes, overSlide + 4, 0x7FFFFFF0);
  const uint32_t overEdit = overrun.edit({{1, overDoc}, {2, overSlide}}, 1, 0);
  QByteArray pp95User = U32(20) + QByteArray(20, '\0');

  const struct {
    const char* what;
    QByteArray file;
    const char* says;
  } cases[] = {
      {"plain", PptFile(CurrentUser(edit), s.bytes), nullptr},
      {"encrypted header token", PptFile(CurrentUser(edit, 0xF3D1C4DF), s.bytes),
       "password-protected"},
      {"encrypted edit", PptFile(CurrentUser(encEdit), enc.bytes), "password-protected"},
      {"encrypted package",
       BuildCompoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, '\1')},
                          {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\2')}})
           .bytes,
       "password-protected"},
      // Password-encrypted packages hold a data spaces storage too.
      {"encrypted package with data spaces",
       BuildCompoundFile({{QStringLiteral("\x06"
                                          "DataSpaces/DataSpaceMap"),
                           QByteArray(112, '\1')},
                          {QStringLiteral("EncryptionInfo"), QByteArray(200, '\1')},
                          {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\2')}})
           .bytes,
       "password-protected"},
      {"rights-managed deck",
       BuildCompoundFile({{QStringLiteral("Current User"), CurrentUser(edit)},
                          {QStringLiteral("PowerPoint Document"), s.bytes},
                          {QStringLiteral("\x06"
                                          "DataSpaces/DataSpaceMap"),
                           QByteArray(112, '\1')},
                          {QStringLiteral("\x09"
                                          "DRMContent"),
                           QByteArray(300, '\2')}})
           .bytes,
       "is rights-managed and cannot be read."},
      // Either name alone is no sign of rights management.
      {"data spaces alone",
       BuildCompoundFile({{QStringLiteral("Current User"), CurrentUser(edit)},
                          {QStringLiteral("PowerPoint Document"), s.bytes},
                          {QStringLiteral("\x06"
                                          "DataSpaces/DataSpaceMap"),
                           QByteArray(112, '\1')}})
           .bytes,
       nullptr},
      {"protected content stream alone",
       BuildCompoundFile({{QStringLiteral("Current User"), CurrentUser(edit)},
                          {QStringLiteral("PowerPoint Document"), s.bytes},
                          {QStringLiteral("\x09"
                                          "DRMContent"),
                           QByteArray(300, '\2')}})
           .bytes,
       nullptr},
      {"PowerPoint 95 storage",
       BuildCompoundFile({{QStringLiteral("PP40"), QByteArray(300, 'x')}}).bytes, "PowerPoint 95"},
      {"PowerPoint 95 current user", PptFile(pp95User, s.bytes), "PowerPoint 95"},
      {"no presentation",
       BuildCompoundFile({{QStringLiteral("WordDocument"), QByteArray(300, 'x')}}).bytes,
       "not a presentation"},
      {"edit pointing to itself", PptFile(CurrentUser(selfEdit), self.bytes),
       "chain of saved edits loops"},
      {"current edit out of range", PptFile(CurrentUser(0x10000000), s.bytes), "damaged"},
      {"record overrun", PptFile(CurrentUser(overEdit), overrun.bytes), "longer than the space"},
      {"missing persist object",
       SimpleDeck({{}}).replace("\x02\x00\x10\x00", 4, "\x07\x00\x10\x00", 4), "persist object 2"},
  };
  for (const auto& c : cases) {
    const QString failure = FailureOf(c.file);
    if (!c.says) {
      EXPECT_EQ(failure, QString()) << c.what;
      continue;
    }
    EXPECT_TRUE(failure.contains(kName)) << c.what << ": " << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1StringView(c.says)))
        << c.what << ": " << failure.toStdString();
  }
}

}  // namespace

namespace {

// Decks written by LibreOffice from the .fodp sources in fixtures/ (see
// fixtures/make.sh), put back into a compound file.
TEST(PowerPoint, LibreOfficeDecks) {
  const QString dir = tabulon::test::SourceDir() + QStringLiteral("/tests/ppt/fixtures/");
  auto slurp = [&](const QString& name) {
    QFile file(dir + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
  };
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"paragraphs", QStringLiteral("a\r\rb\r\nx\r\r\nx\x0by\tz\r\nT\r\n\r\n")},
      {"slide-number", QStringLiteral("Page 2\r\n")},
      // line and rounded rectangle; not the connector, picture, table or group
      {"shape-kinds", QStringLiteral("\r\n\r\n")},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    const QByteArray file = PptFile(slurp(name + QStringLiteral(".current-user")),
                                    slurp(name + QStringLiteral(".document")));
    EXPECT_EQ(Read(file), c.text) << c.name;
  }
}

}  // namespace
