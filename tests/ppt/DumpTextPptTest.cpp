// tabulon-import --dump-text on legacy .ppt files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/PptBuilder.h"
#include "support/TestPaths.h"

namespace {

using namespace pptfixture;

TEST(DumpTextPpt, PrintsTheTextOrTheFailure) {
  QTemporaryDir dir;
  auto write = [&](const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
  };
  const QString deck =
      write(QStringLiteral("deck.pps"),
            SimpleDeck({{TextShape({TextHeader(), Bytes("caf\xE9\rx")}), Sp(75, 0)}, {Sp(1, 0)}}));
  const QString locked =
      write(QStringLiteral("locked.ppt"),
            BuildCompoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(100, '\1')},
                               {QStringLiteral("EncryptedPackage"), QByteArray(100, '\2')}})
                .bytes);
  const struct {
    QString path;
    int exitCode;
    QByteArray out;
    QByteArray err;
  } cases[] = {
      {deck, 0, "caf\xC3\xA9\rx\r\n\r\n", ""},
      {locked, 1, "", "tabulon-import: " + locked.toUtf8() + ": is password-protected"},
  };
  for (const auto& c : cases) {
    QProcess process;
    process.start(tabulon::test::BinDir() + QStringLiteral("/tabulon-import"),
                  {QStringLiteral("--dump-text"), c.path});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.path.toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), c.out);
    EXPECT_TRUE(process.readAllStandardError().startsWith(c.err)) << c.path.toStdString();
  }
}

}  // namespace
