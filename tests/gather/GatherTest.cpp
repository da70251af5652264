/*
 * Tests drive the window's gathering actions (the add-files dialog, folder import, drag and drop,
 * and sample loading) through a WindowFileList over a MainWindow built on fake services. Most
 * tests queue dialog answers in Dialogs before calling an action. They then check both the
 * window's entries and the record of dialogs returned by Dialogs::takeShown. A few tests switch
 * scripting off and drive the real QFileDialog from a polling QTimer, because the action blocks
 * inside the dialog's own event loop. Settings persist between calls, so later steps in a test
 * depend on what earlier ones stored.
 */
#include "gather/Gather.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "base/ErrorReport.h"
#include "base/FileName.h"
#include "base/ProgramFolder.h"
#include "base/Settings.h"
#include "gather/Samples.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"
#include "window/MainWindow.h"
#include "window/WindowHosts.h"

namespace tabulon {
namespace {

using test::TempTree;

// Scripting is switched on before each test, so dialogs take queued answers instead of waiting for
// a user, and off again afterwards.
class GatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs::setScripted(true);
    form.dialogs().setApplicationTitle("Tabulon");
  }
  void TearDown() override { Dialogs::setScripted(false); }
  QStringList entries() const { return test::Entries(form); }
  // Declared before form, which is built from it; member order sets construction order.
  test::FakeServices services;
  MainWindow form{services};
  // Actions are called through this wrapper, while entries and counts are read back from form.
  WindowFileList list{form};
};

// A queued QStringList is the chosen files and an empty QVariant is a cancel. A single path keeps
// its doubled separator, while with several paths each one is normalized, so "//three.odp" becomes
// "/three.odp".
TEST_F(GatherTest, AddFilesDialog) {
  // One chosen path is added as returned; several are cleaned; cancel adds
  // nothing; nothing checks for duplicates or existence.
  Dialogs::queueAnswer(QStringList{"/data//one.ppt"});
  AddChosenFiles(list);
  Dialogs::queueAnswer(QStringList{"/data//two.PPTX", "//three.odp", "/data/one.ppt"});
  AddChosenFiles(list);
  Dialogs::queueAnswer(QVariant());
  AddChosenFiles(list);
  EXPECT_EQ(entries(),
            QStringList({"/data//one.ppt", "/data/two.PPTX", "/three.odp", "/data/one.ppt"}));
  // Three open-file dialogs are recorded, the cancelled one included; takeShown empties the
  // record.
  const auto shown = Dialogs::takeShown();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0].kind, Dialogs::Kind::OpenFiles);
  EXPECT_EQ(shown[0].title, "Add File(s) - Use Ctrl & Shift to select multiple files");
  EXPECT_EQ(shown[0].defaultText,
            "PowerPoint Files (*.ppt *.pptx *.pptm *.pps *.ppsx *.ppsm *.pot *.potx *.potm "
            "*.odp *.otp *.fodp);;All Files (*)");
}

// The real dialog runs here, so AddChosenFiles blocks in its event loop and the timer does the
// work from inside it.
TEST_F(GatherTest, AddFilesDialogShowsDecksWhateverTheCaseOfTheirNames) {
  TempTree tree;
  for (const char* name :
       {"a.ppt", "B.PPTX", "c.Pptm", "d.txt", "e.odp", "F.PPSX", "g.Potx", "h.PPS", "i.pdf"}) {
    tree.file(name);
  }
  Dialogs::setScripted(false);
  QStringList listed;
  int tries = 0;
  QTimer poll;
  // While the real dialog is open: show the folder, wait for its listing,
  // note the names shown with the first filter, and cancel.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(widget); d && d->isVisible()) dialog = d;
    }
    if (!dialog) return;
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (tries++ == 0) {
      dialog->setDirectory(tree.root());
      return;
    }
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
      if (!view->isRowHidden(row)) listed << view->model()->index(row, 0, root).data().toString();
    }
    if (listed.size() >= 7 || tries > 100) dialog->reject();
    if (listed.size() < 7) listed.clear();
  });
  poll.start(50);
  AddChosenFiles(list);
  // The view's row order is not asserted, only which names the first filter shows, so the names
  // are sorted first.
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed,
            QStringList({"a.ppt", "B.PPTX", "c.Pptm", "e.odp", "F.PPSX", "g.Potx", "h.PPS"}));
  // Rejecting the dialog adds nothing.
  EXPECT_EQ(form.count(), 0);
}

// Runs the real add-files dialog: shows `folder`, types `typed` into the name
// box with key events and presses Return. Returns what the dialog showed as
// its title and first filter.
std::pair<QString, QString> TypeIntoAddFilesDialog(MainWindow& form, const QString& folder,
                                                   const QString& typed) {
  Dialogs::setScripted(false);
  QString title;
  QString filter;
  int step = 0;
  QTimer poll;
  // Boxes still open after Return (a dialog that refused the names, and its
  // messages) are closed, so that the test ends.
  QTimer closer;
  // Started only once Return has been sent. Every 300 ms it rejects whatever modal dialog is
  // active, so a refusal message or a dialog still open cannot hang the test.
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
  });
  // Step 0 records the title and filter as the dialog first shows them, then moves it to the
  // folder. Step 1 stops polling so the keys are typed only once.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (step++ == 0) {
      title = dialog->windowTitle();
      filter = dialog->selectedNameFilter();
      dialog->setDirectory(folder);
      return;
    }
    poll.stop();
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->setFocus();
    // Several quoted names separated by spaces make a multiple selection.
    QTest::keyClicks(box, typed);
    closer.start(300);
    QTest::keyClick(box, Qt::Key_Return);
  });
  poll.start(50);
  // A fresh wrapper over the given form, because this helper is not part of the fixture.
  WindowFileList list(form);
  AddChosenFiles(list);
  return {title, filter};
}

TEST_F(GatherTest, AddFilesDialogReturnsTypedNamesWhateverTheFilter) {
  TempTree tree;
  for (const char* name : {"a.pptx", "notes.txt"}) tree.file(name);
  // The typed order is kept in the entries, and missing.ppt does not exist.
  const auto [title, filter] =
      TypeIntoAddFilesDialog(form, tree.root(), R"("notes.txt" "a.pptx" "missing.ppt")");
  EXPECT_EQ(title, "Add File(s) - Use Ctrl & Shift to select multiple files");
  EXPECT_TRUE(filter.startsWith("PowerPoint Files (")) << filter.toStdString();
  // Typed names of files the filter hides and of missing files are added.
  EXPECT_EQ(entries(),
            QStringList({tree.path("notes.txt"), tree.path("a.pptx"), tree.path("missing.ppt")}));
  // One typed name of a missing file is added as it is.
  TypeIntoAddFilesDialog(form, tree.root(), "later.odp");
  // Three entries from the first run plus the single typed name.
  EXPECT_EQ(form.count(), 4);
  EXPECT_EQ(form.entryText(4), tree.path("later.odp"));
}

// Each press prompts for an extension and then, unless the answer is empty, opens the folder
// browser: 1 + 2 + 2 + 2 gives the seven boxes checked below. The default of each prompt shows
// what the previous press stored.
TEST_F(GatherTest, FolderImportFlowAndSettings) {
  TempTree tree;
  for (const char* name : {"A/a.ppt", "A/x.txt", "A/B/b.pptx", "A/C/c.txt", "A/B/D/d.PPT",
                           "A/~$a.pptx", "A/.hidden.ppt"}) {
    tree.file(QString::fromUtf8(name));
  }
  // First press: the stored defaults, then an empty answer stores nothing.
  Dialogs::queueAnswer(QString());
  AddChosenFolder(list);
  // Second: "txt" is stored before the folder browser, which is cancelled.
  Dialogs::queueAnswer(QString("txt"));
  Dialogs::queueAnswer(QVariant());
  AddChosenFolder(list);
  EXPECT_EQ(GetSetting(setting::kExtension), "txt");
  EXPECT_EQ(GetSetting(setting::kLastFolder), "");
  EXPECT_EQ(form.count(), 0);

  // Third: the whole import, with the window busy and answering events.
  QList<bool> busyDuringScan;
  // A zero-delay timer fires only when events are processed, which during the action happens in
  // the scan's event pumping. Exactly one recorded true shows that the window is busy while
  // scanning and still answering events.
  QTimer::singleShot(0, &form, [&] { busyDuringScan << form.isBusy(); });
  Dialogs::queueAnswer(QString("ppt*"));
  Dialogs::queueAnswer(tree.path("A"));
  AddChosenFolder(list);
  const QString a = tree.path("A");
  // "ppt*" matches case-insensitively, leaves out the lock and hidden files, and lists
  // breadth-first: d.PPT, two levels down, comes last.
  EXPECT_EQ(entries(), QStringList({a + "/a.ppt", a + "/B/b.pptx", a + "/B/D/d.PPT"}));
  EXPECT_EQ(busyDuringScan, QList<bool>({true}));
  EXPECT_FALSE(form.isBusy());
  EXPECT_EQ(GetSetting(setting::kLastFolder), a);

  // Fourth: the same folder again adds every file again.
  Dialogs::queueAnswer(QString("*"));
  Dialogs::queueAnswer(a);
  AddChosenFolder(list);
  // "*" adds all five visible files, text files included, without checking for the three already
  // listed.
  EXPECT_EQ(form.count(), 3 + 5);

  const auto shown = Dialogs::takeShown();
  ASSERT_EQ(shown.size(), 7);
  const QString prompt =
      "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
      "files, etc.)";
  // The folder browser starts at the home folder until a folder is stored, because the cancelled
  // browse stored none.
  const struct {
    Dialogs::Kind kind;
    QString title, text, defaultText;
  } expected[] = {
      {Dialogs::Kind::TextPrompt, "Tabulon", prompt, "ppt*"},
      {Dialogs::Kind::TextPrompt, "Tabulon", prompt, "ppt*"},
      // With no folder stored the browser starts in the home folder.
      {Dialogs::Kind::Folder, "Please select folder:", "", QDir::homePath()},
      {Dialogs::Kind::TextPrompt, "Tabulon", prompt, "txt"},
      {Dialogs::Kind::Folder, "Please select folder:", "", QDir::homePath()},
      {Dialogs::Kind::TextPrompt, "Tabulon", prompt, "ppt*"},
      {Dialogs::Kind::Folder, "Please select folder:", "", a},
  };
  for (int i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].kind, expected[i].kind) << i;
    EXPECT_EQ(shown[i].title, expected[i].title) << i;
    EXPECT_EQ(shown[i].text, expected[i].text) << i;
    EXPECT_EQ(shown[i].defaultText, expected[i].defaultText) << i;
  }
}

// Settings are kept under XDG_CONFIG_HOME; replacing their folder with a plain file makes each
// write fail. The import still adds its file and clears the busy state, and the failures appear as
// two error reports.
TEST_F(GatherTest, FolderImportReportsAFailedSettingAndGoesOn) {
  TempTree tree;
  tree.file("A/a.ppt");
  // A settings folder that is a file: every write fails.
  const QString store = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quillfen";
  QDir(store).removeRecursively();
  TempTree::fileBytes(store.toUtf8());
  Dialogs::queueAnswer(QString("ppt"));
  Dialogs::queueAnswer(tree.path("A"));
  AddChosenFolder(list);
  // Removing the file lets settings be written again by later tests.
  QFile::remove(store);
  EXPECT_EQ(entries(), QStringList({tree.path("A/a.ppt")}));
  EXPECT_FALSE(form.isBusy());
  QStringList lines;
  for (const auto& box : Dialogs::takeShown()) {
    // The second CRLF-separated line of a report holds the procedure, its location and the contact
    // request.
    if (box.kind == Dialogs::Kind::ErrorReport) lines << box.text.section("\r\n", 1, 1);
  }
  const QString procedure = procedure_text::kAddFolder;
  EXPECT_EQ(lines, QStringList({procedure + "at line 104\r\rPlease email screenshot of this "
                                            "message to support@tabulon.example",
                                procedure + "at line 333\r\rPlease email screenshot of this "
                                            "message to support@tabulon.example"}));
}

// Empty inputs leave their format unset, so a drag can offer text alone or URLs alone.
std::unique_ptr<QMimeData> UrlData(const QStringList& paths, const QString& text = {}) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  if (!urls.isEmpty()) data->setUrls(urls);
  if (!text.isEmpty()) data->setText(text);
  return data;
}

// The drop lists a loose file twice, two folders, a missing path, and a folder holding only a
// hidden file.
TEST_F(GatherTest, DropsOfFilesAndFolders) {
  TempTree tree;
  for (const char* name : {"F/talk.pptx", "F/notes.txt", "F/~$talk.pptx", "F/.hidden",
                           "F/sub/more.ppt", "G/g.odp", "empty/.keep", "loose.xlsx"}) {
    tree.file(QString::fromUtf8(name));
  }
  const QString missing = tree.path("not/there.doc");
  const auto data = UrlData({tree.path("loose.xlsx"), tree.path("F"), missing, tree.path("G"),
                             tree.path("empty"), tree.path("loose.xlsx")});
  // Drag events are sent to the list view's viewport, where they arrive from a real drag.
  QWidget* viewport = form.listView()->viewport();
  const QPoint where(10, 10);
  QDragEnterEvent enter(where, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(where, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  // The path that vanished before the drop is skipped.
  EXPECT_EQ(entries(), QStringList({tree.path("loose.xlsx"), tree.path("F/notes.txt"),
                                    tree.path("F/talk.pptx"), tree.path("F/sub/more.ppt"),
                                    tree.path("G/g.odp"), tree.path("loose.xlsx")}));
  EXPECT_TRUE(Dialogs::takeShown().isEmpty());
  EXPECT_FALSE(form.isBusy());

  // Text, or links that are not local files, are refused while they hover.
  QMimeData web;
  // Only local file URLs are accepted.
  web.setUrls({QUrl("https://example.org/deck.pptx")});
  const auto text = UrlData({}, "some text");
  for (const QMimeData* refused :
       {static_cast<const QMimeData*>(text.get()), static_cast<const QMimeData*>(&web)}) {
    QDragEnterEvent hover(where, Qt::CopyAction, refused, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &hover);
    EXPECT_FALSE(hover.isAccepted());
  }
  EXPECT_FALSE(AcceptsDrop(nullptr));
}

// The URL list is written by hand with percent-encoded bytes ('/' left as is), because
// QUrl::fromLocalFile takes a QString, not raw bytes. The dropped folder holds the file only in a
// nested subfolder whose name contains a newline.
TEST_F(GatherTest, DroppedNamesThatAreNotUtf8ReachTheirFiles) {
  // A file manager percent-encodes each name's bytes in the drop's URL list.
  TempTree tree;
  const QByteArray root = tree.root().toUtf8();
  TempTree::fileBytes(root + "/caf\xe9.pptx");
  ASSERT_EQ(mkdir((root + "/dir\xff").constData(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/dir\xff/line\nend").constData(), 0755), 0);
  TempTree::fileBytes(root + "/dir\xff/line\nend/\xe9t\xe9.ppt");
  QMimeData data;
  data.setData("text/uri-list", "file://" + (root + "/caf\xe9.pptx").toPercentEncoding("/") +
                                    "\r\nfile://" + (root + "/dir\xff").toPercentEncoding("/") +
                                    "\r\n");
  ASSERT_TRUE(AcceptsDrop(&data));
  AddDroppedPaths(list, &data);
  QByteArrayList added;
  // Entries are compared as the bytes of their names, because those bytes are not valid UTF-8.
  for (const QString& entry : entries()) added << FileNameBytes(entry);
  EXPECT_EQ(added,
            QByteArrayList({root + "/caf\xe9.pptx", root + "/dir\xff/line\nend/\xe9t\xe9.ppt"}));
  EXPECT_TRUE(Dialogs::takeShown().isEmpty());
  // The list shows them as a file manager does.
  const auto* delegate = qobject_cast<QStyledItemDelegate*>(form.listView()->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  // The delegate shows the undecodable byte as U+FFFD.
  EXPECT_EQ(delegate->displayText(entries().first(), QLocale()),
            tree.root() + QStringLiteral(u"/caf\uFFFD.pptx"));
}

using SamplesTest = GatherTest;

// The snapshot setting holds the sample paths joined with '|' and scrambled.
TEST_F(SamplesTest, LoadsRecordedSamplesOnceAndOffersTheFolder) {
  TempTree tree;
  const QStringList paths = {tree.path("Ünïcode déck.pptx"), tree.path("gone.ppt"),
                             tree.path("two.odp"), tree.path("Two.odp")};
  for (const QString& p : paths) TempTree::fileBytes(p.toUtf8());
  QFile::remove(tree.path("gone.ppt"));
  SaveSetting(setting::kSnapshot, ScrambleText(paths.join(u'|'), kScrambleKey));
  // Added before loading, so this sample is already listed.
  form.AddPath(tree.path("two.odp"));

  Dialogs::queueAnswer(true);
  LoadSampleFiles(list);
  // The deleted file is skipped and the already listed one is not added again. "Two.odp",
  // differing only in case, counts as a separate file.
  EXPECT_EQ(entries(), QStringList({tree.path("two.odp"), tree.path("Ünïcode déck.pptx"),
                                    tree.path("Two.odp")}));
  EXPECT_EQ(services.shownFolders, QStringList({ProgramFolder() + "/Samples"}));
  // Again: nothing new, the same question; No shows nothing.
  Dialogs::queueAnswer(false);
  LoadSampleFiles(list);
  EXPECT_EQ(form.count(), 3);
  EXPECT_EQ(services.shownFolders.size(), 1);
  const auto shown = Dialogs::takeShown();
  ASSERT_EQ(shown.size(), 2);
  for (const auto& box : shown) {
    EXPECT_EQ(box.kind, Dialogs::Kind::YesNo);
    EXPECT_EQ(box.title, "Tabulon");
    EXPECT_EQ(box.text,
              "Would you like this software to open the folder where these sample files are "
              "stored (so that you can view them before working with them)?");
  }
}

TEST_F(SamplesTest, AFailedLoadIsReportedAndEnds) {
  // One character over the maximum scrambled size makes the load fail with an overflow report. No
  // question is asked and no folder is opened.
  SaveSetting(setting::kSnapshot, QString(kMaxScrambledBytes + 1, u'x'));
  LoadSampleFiles(list);
  const auto shown = Dialogs::takeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].kind, Dialogs::Kind::ErrorReport);
  EXPECT_TRUE(shown[0].text.contains(QString(procedure_text::kLoadSamples) + "at line 100"));
  EXPECT_TRUE(shown[0].text.startsWith("Overflow"));
  EXPECT_EQ(form.count(), 0);
  EXPECT_TRUE(services.shownFolders.isEmpty());
}

}  // namespace
}  // namespace tabulon
