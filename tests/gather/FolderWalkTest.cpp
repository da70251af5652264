#include "gather/FolderWalk.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "base/ErrorReport.h"
#include "base/FileName.h"
#include "gather/Names.h"
#include "gather/PathChecks.h"
#include "support/RecordingUi.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace tabulon {
namespace {

using test::RecordingUi;
using test::TempTree;

QStringList Relative(const QStringList& paths, const QString& root) {
  QStringList out;
  for (const QString& p : paths) out << (p.startsWith(root + u'/') ? p.mid(root.size() + 1) : p);
  return out;
}

TEST(GetFilesInFolder, MatchingFilesInListingOrderWithHiddenOnes) {
  TempTree tree;
  for (const char* name : {"Deck 10.pptx", "deck 2.PPT", "notes.txt", ".hidden.ppt", "~$lock.pptx",
                           "sub.ppt/inner.ppt"}) {
    tree.file(QString::fromUtf8(name));
  }
  tree.link("dangling.ppt", tree.path("nowhere"));
  EXPECT_EQ(GetFilesInFolder(tree.root(), "*.ppt*"),
            QStringList({".hidden.ppt", "deck 2.PPT", "Deck 10.pptx", "~$lock.pptx"}));
  EXPECT_EQ(GetFilesInFolder(tree.root() + u'/', "*.txt"), QStringList({"notes.txt"}));
  EXPECT_TRUE(GetFilesInFolder(tree.path("missing"), "*.*").isEmpty());
}

TEST(ExpandFolder, BreadthFirstAndLeavesOutLockAndHiddenFiles) {
  TempTree tree;
  for (const char* name :
       {"A/a.ppt", "A/notes.doc", "A/~$a.pptx", "A/.~lock.a.pptx#", "A/.secret.ppt", "A/B/b.pptx",
        "A/B/D/d.pptm", "A/C/c.PPT", "A/C/report.pdf", "A/.git/g.ppt"}) {
    tree.file(QString::fromUtf8(name));
  }
  RecordingUi ui;
  const QString root = tree.path("A");
  EXPECT_EQ(Relative(ExpandFolder(root, FolderSearchPattern("ppt*"), ui), root),
            QStringList({"a.ppt", ".git/g.ppt", "B/b.pptx", "C/c.PPT", "B/D/d.pptm"}));
  EXPECT_EQ(Relative(ExpandFolder(root, FolderSearchPattern("*"), ui), root),
            QStringList({"a.ppt", "notes.doc", ".git/g.ppt", "B/b.pptx", "C/c.PPT", "C/report.pdf",
                         "B/D/d.pptm"}));
  EXPECT_EQ(Relative(ExpandFolder(root, FolderSearchPattern("doc"), ui), root),
            QStringList({"notes.doc"}));
  EXPECT_TRUE(ui.reports.isEmpty());
  EXPECT_TRUE(ui.messages.isEmpty());
  // Events run during the walk: per folder and per subfolder seen.
  EXPECT_GE(ui.pumps, 15);
  // A folder given with a trailing separator gives the same clean paths.
  EXPECT_EQ(ExpandFolder(root + u'/', "*.pptm", ui), QStringList({root + "/B/D/d.pptm"}));
}

TEST(ExtendWithSubfolders, LinkLoopsEndAndEachFolderIsWalkedOnce) {
  TempTree tree;
  tree.file("top/x.ppt");
  tree.file("top/a/y.ppt");
  tree.file("top/b/deep/z.ppt");
  tree.link("top/a/loop", tree.path("top"));
  tree.link("top/a/self", ".");
  tree.link("top/a/to-deep", tree.path("top/b/deep"));
  tree.link("top/b/deep/up", "../..");
  tree.file("outside/o.ppt");
  tree.link("top/b/out", tree.path("outside"));

  QStringList folders{tree.path("top") + u'/'};
  RecordingUi ui;
  ExtendWithSubfolders(folders, true, ui);
  // The link to "deep" is met first (level 2 under "a"), so the folder is
  // walked there and not again under "b"; loops back up are not walked.
  EXPECT_EQ(Relative(folders, tree.root()),
            QStringList({"top/", "top/a/", "top/b/", "top/a/to-deep/", "top/b/out/"}));
  EXPECT_EQ(Relative(ExpandFolder(tree.path("top"), "*.*", ui), tree.root()),
            QStringList({"top/x.ppt", "top/a/y.ppt", "top/a/to-deep/z.ppt", "top/b/out/o.ppt"}));
  EXPECT_TRUE(ui.reports.isEmpty());
}

TEST(ExtendWithSubfolders, EveryNameTheSystemAllowsIsWalkedAndListedAsItsBytes) {
  // Names are bytes: a Latin-1 name from an old archive, control characters
  // and line ends, in files and folders alike.
  TempTree tree;
  tree.file("r/ok/1.ppt");
  tree.rawFolder("r", QByteArray("ctl\x01name"));
  tree.rawFile("r/ctl\x01name", "2.ppt");
  tree.rawFolder("r", QByteArray("bad\xff"));
  tree.rawFile("r", QByteArray("bad\xff") + "/3.ppt");
  tree.rawFolder("r", QByteArray("line\nend"));
  tree.rawFile("r", QByteArray("line\nend") + "/caf\xe9.ppt");
  tree.file("r/what?/4.ppt");
  tree.rawFile("r", QByteArray("tab\tfile.ppt"));
  tree.rawFile("r", QByteArray("latin1\xe9.ppt"));
  tree.rawFile("r", QByteArray("\xEF\xBB\xBF"
                               "bom.ppt"));
  // The longest name the system allows is walked.
  const QString longest(kMaxNameBytes, u'n');
  tree.file("r/" + longest + "/5.ppt");
  RecordingUi ui;
  QByteArrayList found;
  for (const QString& path : ExpandFolder(tree.path("r"), "*.ppt", ui)) {
    found << FileNameBytes(path).mid(FileNameBytes(tree.path("r")).size() + 1);
  }
  EXPECT_EQ(found, QByteArrayList({"latin1\xe9.ppt", "tab\tfile.ppt",
                                   "\xEF\xBB\xBF"
                                   "bom.ppt",
                                   "bad\xff/3.ppt", "ctl\x01name/2.ppt", "line\nend/caf\xe9.ppt",
                                   longest.toUtf8() + "/5.ppt", "ok/1.ppt", "what?/4.ppt"}));
  // Each path reaches its file.
  for (const QByteArray& relative : found) {
    EXPECT_TRUE(IsOpenableFile(tree.path("r") + u'/' + FileNameFromBytes(relative)))
        << relative.toHex().data();
  }
  EXPECT_TRUE(ui.reports.isEmpty());
}

TEST(ExtendWithSubfolders, FolderPathsNearTheLimit) {
  TempTree tree;
  // Nest folders until the path passes the limit; the walk stops short of it
  // without failing, and every reachable file is found.
  QString relative = "deep";
  tree.file(relative + "/f.ppt");
  QString made = relative;
  while ((tree.path(relative)).toUtf8().size() < kMaxFolderPathBytes + 200) {
    relative += "/" + QString(200, u'd');
    if (mkdir(tree.path(relative).toUtf8().constData(), 0755) != 0) break;
    made = relative;
  }
  // One level more, made from its parent, past the longest path the system
  // takes, with a deck in it.
  const QByteArray beyond(200, 'e');
  const int parent = open(tree.path(made).toUtf8().constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(parent, 0);
  ASSERT_EQ(mkdirat(parent, beyond.constData(), 0755), 0);
  const int deck = openat(parent, (beyond + "/g.ppt").constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(deck, 0);
  close(deck);
  close(parent);
  RecordingUi ui;
  QStringList folders{tree.path("deep") + u'/'};
  ExtendWithSubfolders(folders, true, ui);
  for (const QString& folder : folders)
    EXPECT_LT(folder.toUtf8().size(), kMaxFolderPathBytes + 201);
  EXPECT_GT(folders.size(), 10);
  // The folder past the limit cannot be read, and is named as such.
  QStringList found;
  std::vector<int> unread;
  ExpandFolder(
      tree.path("deep"), "*.ppt", ui, [&](const QString& path) { found << path; },
      [&](const QString& folder, int error) {
        EXPECT_EQ(folder, tree.path(made) + u'/' + QString::fromLatin1(beyond));
        unread.push_back(error);
      });
  EXPECT_EQ(found, QStringList({tree.path("deep/f.ppt")}));
  EXPECT_EQ(unread, std::vector<int>{ENAMETOOLONG});
  EXPECT_TRUE(ui.reports.isEmpty());
}

TEST(ExtendWithSubfolders, FoldersThatCannotBeListedAreLeftOutWithoutAReportButNamed) {
  // A tree the unprivileged user can reach: the test's own temporary folder
  // lets other users pass through.
  TempTree tree;
  chmod(tree.root().toUtf8().constData(), 0755);
  for (const char* name : {"a.ppt", "closed/x.ppt", "closed/sub/y.ppt", "nolist/z.ppt",
                           "nosearch/w.ppt", "nosearch/in/v.ppt", "open/b.ppt", "open/c/d.ppt"}) {
    tree.file(QString::fromUtf8(name));
  }
  chmod(tree.path("closed").toUtf8().constData(), 0);       // neither listed nor entered
  chmod(tree.path("nolist").toUtf8().constData(), 0711);    // entered, not listed
  chmod(tree.path("nosearch").toUtf8().constData(), 0744);  // listed, not entered
  const auto out = test::RunUnprivileged([&] {
    RecordingUi ui;
    QStringList paths;
    QStringList unread;
    // The window passes no `unread` and shows nothing; the command line
    // names each folder left out.
    ExpandFolder(
        tree.root(), "*.ppt", ui, [&](const QString& path) { paths << path; },
        [&](const QString& folder, int error) {
          unread << "unread " + Relative({folder}, tree.root()).first() + " " +
                        QString::fromLocal8Bit(strerrorname_np(error));
        });
    return (Relative(paths, tree.root()) + unread +
            QStringList{"reports:" + QString::number(ui.reports.size() + ui.messages.size())})
        .join(u'\n')
        .toUtf8();
  });
  chmod(tree.path("closed").toUtf8().constData(), 0755);
  chmod(tree.path("nolist").toUtf8().constData(), 0755);
  chmod(tree.path("nosearch").toUtf8().constData(), 0755);
  ASSERT_TRUE(out.has_value()) << "cannot run the walk as an unprivileged user";
  EXPECT_EQ(QString::fromUtf8(*out),
            "a.ppt\nopen/b.ppt\nopen/c/d.ppt\nunread closed EACCES\nunread nolist EACCES\n"
            "unread nosearch EACCES\nreports:0");
}

// A user interface whose event pump runs a hook: the window's events can
// change the tree while the walk goes on.
class HookUi : public RecordingUi {
 public:
  void processEvents() override {
    RecordingUi::processEvents();
    if (hook) hook(pumps);
  }
  std::function<void(int)> hook;
};

TEST(ExtendWithSubfolders, AFolderThatVanishesDuringTheWalkIsReported) {
  TempTree tree;
  tree.file("top/t.ppt");
  tree.folder("top/gone");
  tree.file("top/stays/s.ppt");
  HookUi ui;
  // Pumps: "top" itself, its two subfolders, then "gone" as it is walked:
  // it vanishes between the folder test and the walkable test.
  ui.hook = [&](int pump) {
    if (pump == 4) QDir(tree.path("top/gone")).removeRecursively();
  };
  EXPECT_EQ(Relative(ExpandFolder(tree.path("top"), "*.ppt", ui), tree.path("top")),
            QStringList({"t.ppt", "stays/s.ppt"}));
  ASSERT_EQ(ui.reports.size(), 1);
  EXPECT_TRUE(ui.reports[0].startsWith("Cannot examine the folder " + tree.path("top/gone/")))
      << ui.reports[0].toStdString();
  EXPECT_TRUE(ui.reports[0].contains(QString(procedure_text::kFolderWalk) + "at line 106"));
  EXPECT_EQ(ui.subjects, QStringList{tree.path("top/gone/")}) << "the report names its folder";
}

TEST(ExtendWithSubfolders, RootFolderPathsHaveOneLeadingSeparator) {
  TempTree tree;
  tree.file("r.ppt");
  // "/" is held as "//": its first level keeps the doubled separator ...
  QStringList folders{"//"};
  RecordingUi ui;
  ExtendWithSubfolders(folders, false, ui);
  const QString top = tree.root().section(u'/', 1, 1);
  EXPECT_EQ(folders.first(), "//");
  EXPECT_TRUE(folders.contains("//" + top + "/"));
  // ... and the paths built from such entries are cleaned.
  EXPECT_EQ(FolderEntryFiles("/" + tree.root() + "/", "*.ppt"), QStringList({tree.path("r.ppt")}));
  EXPECT_EQ(NormalizePath(QStringLiteral("//") + QStringLiteral("/") + "x.ppt"), "/x.ppt");
}

}  // namespace
}  // namespace tabulon
