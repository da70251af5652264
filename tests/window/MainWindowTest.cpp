// The main window driven through real events on the offscreen platform.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ErrorReport.h"
#include "base/ProgramFolder.h"
#include "base/Settings.h"
#include "engine/ExchangeFile.h"
#include "startup/Startup.h"
#include "support/Fifo.h"
#include "support/TestPaths.h"
#include "support/WindowDriver.h"
#include "window/MainWindow.h"

namespace tabulon {

namespace {

// Path of the program's settings file. init() deletes it before each test so every window opens as
// on a first start.
QString SettingsFile() {
  return SettingsFilePath(QLatin1String(kSettingsApplication));
}

// Whether the setting was ever written, whatever its value.
bool SettingStored(const SettingKey& key) {
  // Reads with a sentinel default that no real value has. Only a key that was never written gives
  // the sentinel back. A key stored as an empty string returns "" and still counts as stored.
  return GetSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
                    QLatin1String(key.name),
                    QStringLiteral("<absent>")) != QStringLiteral("<absent>");
}

// Relative luminance and contrast ratio of two colours, as the accessibility
// guidelines define them.
double Luminance(QRgb colour) {
  // Linearises one sRGB channel. Value 10 gives c = 0.03922, which is below 0.03928, so the result
  // is 0.03922 / 12.92 ≈ 0.00304. Value 255 gives 1.0.
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // The three weights sum to 1, so white has luminance 1 and black has 0.
  return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
         0.0722 * channel(qBlue(colour));
}
// Symmetric in its arguments because it takes the max and the min. The result runs from 1 (equal
// colours) to 21 (black on white: 1.05 / 0.05).
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in an area of a picture: the background is the
// mean colour of the area's rim, where no letter reaches (it may be a
// gradient), the text the colour that stands out most from it (the core of
// the letters).
double TextContrast(const QImage& picture, const QRect& area) {
  // Channel sums over the rim only. They are divided by the rim's pixel count below to give the
  // background.
  double red = 0, green = 0, blue = 0;
  int rim = 0;
  QSet<QRgb> colours;
  // QRect's bottom() and right() are inclusive, hence <= in both loops.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      colours.insert(pixel);
      // A pixel is on the rim when it lies in the first or last row or column. For a 10×4 area
      // that is 10 + 10 + 2 + 2 = 24 pixels.
      if (y == area.top() || y == area.bottom() || x == area.left() || x == area.right()) {
        red += qRed(pixel), green += qGreen(pixel), blue += qBlue(pixel);
        ++rim;
      }
    }
  }
  // The mean background colour, with each channel truncated to an integer.
  const QRgb background = qRgb(int(red / rim), int(green / rim), int(blue / rim));
  // Starts at 1, the lowest ratio possible. An area of a single colour therefore yields 1 and
  // fails any threshold above it.
  double best = 1;
  // Every distinct colour in the area is tried, rim ones included. The one farthest from the
  // background stands for the letter cores, so paler anti-aliased edges don't lower the result.
  for (const QRgb colour : colours) best = std::max(best, Contrast(background, colour));
  return best;
}

// A dark colour scheme as desktops give it.
QPalette DarkPalette() {
  // Sets each role used here explicitly. The plain case of darkSchemeKeepsEveryLabelReadable
  // expects the frames to take this palette's Base colour as their Window colour.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x64, 0xb4));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2a));
  dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
  dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
  dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
  dark.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
  dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Shadow, Qt::black);
  return dark;
}

using test::Entries;

}  // namespace

// Qt Test runs the private slots below as test functions. Members used without a definition here
// (Open, Control, Click, UserClick, Select, Viewport, EntryCentre, window_, desktop_) come from
// the privately inherited test::WindowDriver.
class MainWindowTest : public QObject, private test::WindowDriver {
  Q_OBJECT

 private:
  // Checked state of the radio button with that object name, looked up through Control.
  bool Selected(const char* option) const { return Control<QRadioButton>(option)->isChecked(); }
  // A mouse move over a control, with a button held or not.
  void MoveOver(QWidget* widget, QPoint position, Qt::MouseButtons held = Qt::NoButton) {
    // A move event carries NoButton as its trigger button and the held buttons in its button
    // state. sendEvent delivers it synchronously, so its effect can be checked on the very next
    // line without running the event loop.
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }

 private slots:
  // Runs before every test function and every data row. After StartTest, removing the settings
  // file and resetting the program folder to the default make each case start from the same
  // first-start state.
  void init() {
    StartTest();
    QFile::remove(SettingsFile());
    SetProgramFolder({});
  }
  // Runs after each test function or row, undoing StartTest.
  void cleanup() { EndTest(); }

  // One row per control: its object name, its parent's object name, its class, its caption and its
  // geometry inside the parent.
  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    // Twips divided by 15, rounded to the nearest pixel.
    const struct {
      const char *name, *parent, *kind, *text;
      QRect geometry;
    } rows[] = {
        {"ListView1", "Form1", "QTreeWidget", "", {8, 8, 457, 169}},
        {"ProgressBar1", "Form1", "QProgressBar", "Progress Bar", {8, 505, 520, 27}},
        {"Frame1", "Form1", "QGroupBox", "Column Separation Options", {8, 322, 520, 140}},
        {"Text1", "Frame1", "QLineEdit", "", {376, 87, 97, 22}},
        {"Option4",
         "Frame1",
         "QRadioButton",
         "Create a new column in Excel for every X in PowerPoint file",
         {16, 90, 357, 17}},
        {"Option3",
         "Frame1",
         "QRadioButton",
         "Create a new column in Excel for every comma in PowerPoint file",
         {16, 67, 441, 17}},
        {"Option2",
         "Frame1",
         "QRadioButton",
         "Create a new column in Excel for every space in PowerPoint file",
         {16, 43, 441, 17}},
        {"Option1",
         "Frame1",
         "QRadioButton",
         "Do not create new columns in Excel by specific character",
         {16, 20, 377, 17}},
        {"Frame2", "Form1", "QGroupBox", "Import Options", {8, 250, 520, 69}},
        {"Option5",
         "Frame2",
         "QRadioButton",
         "Import all PowerPoint files to a single sheet",
         {16, 20, 377, 17}},
        {"Option6",
         "Frame2",
         "QRadioButton",
         "Import all PowerPoint files to individual sheets and name sheets by file",
         {16, 43, 441, 17}},
        {"Option7",
         "Frame1",
         "QRadioButton",
         "Create a new column in Excel for every tab in PowerPoint file",
         {16, 113, 381, 17}},
        {"PushButton3", "Form1", "QPushButton", "Move Up", {472, 8, 56, 80}},
        {"PushButton5", "Form1", "QPushButton", "Move Down", {472, 96, 56, 80}},
        {"PushButton1", "Form1", "QPushButton", "Add PowerPoint File(s)", {8, 184, 256, 27}},
        {"PushButton4", "Form1", "QPushButton", "Add All File(s) In Folder", {272, 184, 256, 27}},
        {"PushButton2",
         "Form1",
         "QPushButton",
         "Start Importing PowerPoint Files",
         {8, 470, 520, 27}},
        {"PushButton6", "Form1", "QPushButton", "Clear List", {8, 218, 256, 27}},
        {"PushButton9", "Form1", "QPushButton", "Load Sample/Example Files", {272, 218, 256, 27}},
    };
    // The control's name also serves as the row's name, so a failure reports which control
    // differs.
    for (const auto& row : rows) {
      QTest::newRow(row.name) << row.name << row.parent << row.kind << row.text << row.geometry;
    }
  }
  // Checks one control against its row: parent, class (through inherits), exact geometry, shown
  // text and font.
  void layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    Open();
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->geometry(), geometry);
    QString shown;
    // Only the cast matching the control's kind succeeds. A QTreeWidget matches none of them, so
    // its shown text stays empty, as its row expects.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) shown = button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control)) shown = frame->title();
    if (auto* bar = qobject_cast<QProgressBar*>(control)) shown = bar->text();
    if (auto* box = qobject_cast<QLineEdit*>(control)) shown = box->text();
    QCOMPARE(shown, text);
    // Push buttons use 11.25 pt, every other control 9 pt. All of them must be bold Arial.
    const bool pushButton = kind == QLatin1String("QPushButton");
    QCOMPARE(control->font().family(), QStringLiteral("Arial"));
    QVERIFY(control->font().bold());
    QCOMPARE(control->font().pointSizeF(), pushButton ? 11.25 : 9.0);
  }

  // Checks the window's fixed size, its title bar buttons, title and icon, the focus chain order
  // and the list's tooltip.
  void windowAndTabOrder() {
    Open();
    QCOMPARE(window_->size(), QSize(536, 540));
    // Equal minimum and maximum sizes make the window impossible to resize.
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Tabulon"));
    QVERIFY(!window_->windowIcon().isNull());
    const QStringList expected = {"ListView1",   "ProgressBar1", "Frame1",      "Text1",
                                  "Option4",     "Option3",      "Option2",     "Option1",
                                  "Frame2",      "Option5",      "Option6",     "Option7",
                                  "PushButton3", "PushButton5",  "PushButton1", "PushButton4",
                                  "PushButton2", "PushButton6",  "PushButton9"};
    // Walks the whole focus chain from the list back round to it. Only the first occurrence of
    // each named control is kept, so unnamed inner widgets such as the list's viewport or scroll
    // bars are skipped. The order must be the creation order in the layout table.
    QStringList chain;
    QWidget* widget = window_->listView();
    do {
      if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName())) {
        chain << widget->objectName();
      }
      widget = widget->nextInFocusChain();
    } while (widget != window_->listView());
    QCOMPARE(chain, expected);
    QCOMPARE(window_->listView()->toolTip(),
             QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                            "line to right and out of window to reveal full names."));
  }

  // With no settings file, opening the window stores an empty separator. The first option of each
  // group starts selected, and the list starts empty with one 433-pixel column.
  void firstStartWithoutSettings() {
    MainWindow& window = Open();
    QCOMPARE(window.separatorText(), QString());
    QVERIFY(SettingStored(setting::kSeparatorText));
    QCOMPARE(GetSetting(setting::kSeparatorText), QString());
    QVERIFY(Selected("Option1"));
    QVERIFY(Selected("Option5"));
    for (const char* name : {"Option2", "Option3", "Option4", "Option6", "Option7"}) {
      QVERIFY(!Selected(name));
    }
    QCOMPARE(window.count(), 0);
    QCOMPARE(window.listView()->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));
    QCOMPARE(window.listView()->columnCount(), 1);
    QCOMPARE(window.listView()->columnWidth(0), 433);
    QCOMPARE(window.dialogs().applicationTitle(), QStringLiteral("Tabulon"));
    QVERIFY(!window.isBusy());
  }

  // What the import run reads: each option button gives its own split, the
  // separator box's text goes with it, and the import options give the
  // sheet layout.
  void optionsGiveTheRunsChoice_data() {
    // Option6 sits in the import group, so Option1 stays selected in the separation group and the
    // split stays None. Only the sheet layout changes.
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("singleSheet");
    QTest::newRow("Option1") << "Option1" << int(Split::None) << true;
    QTest::newRow("Option2") << "Option2" << int(Split::Space) << true;
    QTest::newRow("Option3") << "Option3" << int(Split::Comma) << true;
    QTest::newRow("Option4") << "Option4" << int(Split::Text) << true;
    QTest::newRow("Option7") << "Option7" << int(Split::Tab) << true;
    QTest::newRow("Option6") << "Option6" << int(Split::None) << false;
  }
  // The separator text is set before the click, so each option is shown to carry the same text
  // whatever split it chooses.
  void optionsGiveTheRunsChoice() {
    QFETCH(QString, option);
    QFETCH(int, split);
    QFETCH(bool, singleSheet);
    MainWindow& window = Open();
    window.setSeparatorText(QStringLiteral("; "));
    Click(option.toLatin1().constData());
    QCOMPARE(int(window.columnSplit().split), split);
    QCOMPARE(window.columnSplit().text, QStringLiteral("; "));
    QCOMPARE(window.singleSheet(), singleSheet);
  }

  // Each keystroke in the box writes the setting at once. Select-all plus Backspace stores "", ";"
  // stores ";", and "|x" stores ";|x". A second window opened afterwards reads that value.
  void separatorIsStoredAtEveryChangeAndShownAtNextStart() {
    SaveSetting(setting::kSeparatorText, QStringLiteral("#"));
    MainWindow& window = Open();
    QCOMPARE(window.separatorText(), QStringLiteral("#"));
    QVERIFY(Selected("Option1"));
    auto* separatorBox = Control<QLineEdit>("Text1");
    separatorBox->setFocus();
    separatorBox->selectAll();
    QTest::keyClick(separatorBox, Qt::Key_Backspace);
    QCOMPARE(GetSetting(setting::kSeparatorText), QString());
    QTest::keyClick(separatorBox, Qt::Key_Semicolon);
    QCOMPARE(GetSetting(setting::kSeparatorText), QStringLiteral(";"));
    QTest::keyClicks(separatorBox, QStringLiteral("|x"));
    QCOMPARE(GetSetting(setting::kSeparatorText), QStringLiteral(";|x"));

    // Built on the same fake desktop. The fixture's window stays open alongside it.
    MainWindow second(desktop_);
    QVERIFY(loadMainWindow(second));
    QCOMPARE(second.separatorText(), QStringLiteral(";|x"));
    // Any length is kept whole.
    const QString longText(40000, QLatin1Char('x'));
    second.setSeparatorText(longText);
    QCOMPARE(GetSetting(setting::kSeparatorText), longText);
  }

  // Entries and the busy flag belong to each window. Adding to or blocking the second window
  // leaves the first untouched.
  void secondWindowIsIndependent() {
    MainWindow& first = Open({"/a.pptx"});
    MainWindow second(desktop_);
    QVERIFY(loadMainWindow(second));
    second.AddPath(QStringLiteral("/b.pptx"));
    second.setBusy(true);
    QCOMPARE(Entries(first), QStringList{"/a.pptx"});
    QCOMPARE(Entries(second), QStringList{"/b.pptx"});
    QVERIFY(!first.isBusy());
  }

  // Positions are 1-based, and 0 means nothing selected. "down": B at 2 swaps with C, giving A C B
  // with the selection following to 3. "duplicates": the second A at 3 moves up past B, giving A B
  // A at 2. The list takes focus whenever an entry is selected, even when the move is impossible
  // at either end.
  void moveButtons_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("expectedSelected");
    QTest::addColumn<bool>("listFocused");
    const QStringList abc = {"A", "B", "C"};
    QTest::newRow("up") << abc << 2 << "PushButton3" << QStringList{"B", "A", "C"} << 1 << true;
    QTest::newRow("down") << abc << 2 << "PushButton5" << QStringList{"A", "C", "B"} << 3 << true;
    QTest::newRow("up from first") << abc << 1 << "PushButton3" << abc << 1 << true;
    QTest::newRow("down from last") << abc << 3 << "PushButton5" << abc << 3 << true;
    QTest::newRow("up, none selected") << abc << 0 << "PushButton3" << abc << 0 << false;
    QTest::newRow("up, empty") << QStringList() << 0 << "PushButton3" << QStringList() << 0
                               << false;
    QTest::newRow("down, empty") << QStringList() << 0 << "PushButton5" << QStringList() << 0
                                 << false;
    QTest::newRow("duplicates") << QStringList{"A", "A", "B"} << 3 << "PushButton3"
                                << QStringList{"A", "B", "A"} << 2 << true;
  }
  // Focus goes to the separator box first, so hasFocus afterwards shows what the button did and
  // not an earlier state.
  void moveButtons() {
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    QFETCH(int, expectedSelected);
    QFETCH(bool, listFocused);
    MainWindow& window = Open(entries);
    // Row value 0 means no selection is made.
    if (selected) Select(selected);
    Control<QLineEdit>("Text1")->setFocus();
    Click(button.toLatin1());
    QCOMPARE(Entries(window), expected);
    QCOMPARE(window.selectedPosition(), expectedSelected);
    QCOMPARE(window.listView()->hasFocus(), listFocused);
  }

  // Forty entries. The last one is selected while the view is scrolled to the top. Move Up puts
  // deck40 at position 39, and its row must then lie fully inside the viewport.
  void movedEntryIsScrolledIntoView() {
    QStringList entries;
    for (int i = 1; i <= 40; ++i) entries << QStringLiteral("/deck%1.pptx").arg(i);
    MainWindow& window = Open(entries);
    Select(40);
    window.listView()->scrollToTop();
    Click("PushButton3");
    QCOMPARE(window.entryText(39), QStringLiteral("/deck40.pptx"));
    // topLevelItem counts from 0, so index 38 is position 39 as entryText counts.
    const QRect shown = window.listView()->visualItemRect(window.listView()->topLevelItem(38));
    QVERIFY(Viewport()->rect().contains(shown));
  }

  // Delete removes the entry whatever modifiers are held. Backspace and other letters remove
  // nothing. Entry 2 (B) of A B C A is the one selected.
  void deleteKeyRemovesSelectedEntry_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected");
    const QStringList removed = {"A", "C", "A"};
    const QStringList kept = {"A", "B", "C", "A"};
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << removed;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << removed;
    QTest::newRow("Ctrl+Alt+Delete")
        << int(Qt::Key_Delete) << int(Qt::ControlModifier | Qt::AltModifier) << removed;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << kept;
    QTest::newRow("letter D") << int(Qt::Key_D) << int(Qt::NoModifier) << kept;
  }
  void deleteKeyRemovesSelectedEntry() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);
    MainWindow& window = Open({"A", "B", "C", "A"});
    Select(2);
    window.listView()->setFocus();
    QTest::keyClick(window.listView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Entries(window), expected);
    // After a removal no entry stays selected.
    if (expected.size() == 3) QCOMPARE(window.selectedPosition(), 0);
  }

  // A double-click as the display sends it (press, release, press, release)
  // removes the selected entry wherever it lands: on the empty part of the
  // list the first press leaves the selection as it is; on an entry that
  // press selects the entry, which then goes.
  void doubleClickAnywhereRemovesSelectedEntry() {
    // A point 5 pixels above the viewport's bottom edge, below the three rows, where no entry is
    // hit.
    MainWindow& window = Open({"A", "B", "C"});
    const QPoint empty(40, Viewport()->height() - 5);
    Select(1);
    test::UserDoubleClick(Viewport(), empty);
    QCOMPARE(Entries(window), (QStringList{"B", "C"}));
    QCOMPARE(window.selectedPosition(), 0);
    // Nothing selected: nothing goes.
    test::UserDoubleClick(Viewport(), empty);
    QCOMPARE(Entries(window), (QStringList{"B", "C"}));
    // A single press on the empty part keeps the selection too.
    Select(2);
    test::UserClick(Viewport(), empty);
    QCOMPARE(window.selectedPosition(), 2);
    QVERIFY(window.listView()->hasFocus());
    test::UserDoubleClick(Viewport(), EntryCentre(1));
    QCOMPARE(Entries(window), (QStringList{"C"}));
  }

  // The dialog's first filter shows a file of every format the readers
  // take, whatever the letter case.
  void addFilesDialogFirstFilterTakesEveryFormat() {
    // Scripted dialogs return without showing anything. takeShown gives what was requested, here
    // one open-files dialog whose filter string holds two filters separated by ";;".
    MainWindow& window = Open();
    UserClick("PushButton1");
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::OpenFiles);
    const QStringList filters = shown[0].defaultText.split(QStringLiteral(";;"));
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters[1], QStringLiteral("All Files (*)"));
    const QString first = filters[0];
    QVERIFY(first.startsWith(QStringLiteral("PowerPoint Files (")) && first.endsWith(u')'));
    // "PowerPoint Files (" is 18 characters long, and the final ")" is dropped too. "PowerPoint
    // Files (*.ppt *.pptx)" (31 characters) yields mid(18, 12) = "*.ppt *.pptx", split at spaces.
    const QStringList patterns = first.mid(18, first.size() - 19).split(u' ', Qt::SkipEmptyParts);
    auto shownByFilter = [&](const QString& name) {
      return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        // Each wildcard pattern becomes an anchored expression matched without regard to case, so
        // "TALK.OTP" passes through "*.otp".
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(name)
            .hasMatch();
      });
    };
    for (const char* name :
         {"a.ppt", "a.pps", "a.pot", "a.pptx", "a.pptm", "a.ppsx", "a.ppsm", "a.potx", "a.potm",
          "a.odp", "a.otp", "a.fodp", "TALK.OTP", "Talk.PPTX"}) {
      QVERIFY2(shownByFilter(QLatin1String(name)), name);
    }
    for (const char* name : {"a.pdf", "a.odt", "a.xlsx"})
      QVERIFY2(!shownByFilter(QLatin1String(name)), name);
    // The scripted dialog returns no files, so nothing is added.
    QCOMPARE(window.count(), 0);
  }

  // A name typed into the add-files dialog, of a file that is not there, can
  // be taken with the mouse: Open stays usable, and the name is added.
  void addFilesDialogTakesATypedNameOfAMissingFile() {
    // With scripting off a real QFileDialog opens. Its modal loop blocks UserClick until the
    // dialog closes, so a 20 ms timer polls for it and drives it from inside that loop.
    MainWindow& window = Open();
    Dialogs::setScripted(false);
    bool openUsable = false;
    QString folder;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll.stop();
      folder = dialog->directory().absolutePath();
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setFocus();
      // Keys go to the dialog's window handle and reach the name box through normal focus
      // handling, as typing would.
      for (const char c : QByteArray("missing deck.pptx"))
        QTest::keyClick(dialog->windowHandle(), c);
      QCOMPARE(name->text(), QStringLiteral("missing deck.pptx"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      QPushButton* open = buttons->button(QDialogButtonBox::Open);
      openUsable = open->isEnabled();
      test::UserClick(open);
      // A dialog still open is closed, so that the test goes on.
      if (dialog->isVisible()) dialog->reject();
    });
    poll.start(20);
    UserClick("PushButton1");
    // Reached only once the dialog has closed and UserClick has returned.
    poll.stop();
    Dialogs::setScripted(true);
    QVERIFY(openUsable);
    // The typed relative name is joined to the folder the dialog showed.
    QCOMPARE(Entries(window), QStringList{folder + QStringLiteral("/missing deck.pptx")});
  }

  // Clearing an empty list leaves it empty.
  void clearListEmptiesTheList() {
    MainWindow& window = Open({"A", "B"});
    Click("PushButton6");
    QCOMPARE(window.count(), 0);
    Click("PushButton6");
    QCOMPARE(window.count(), 0);
  }

  // While the window is busy nothing the user does reaches it: neither the
  // list's commands nor a drag, an option, the separator box or the start
  // button. Input the display queued while no events ran is dropped when the
  // work ends, instead of acting once the window is idle.
  void busyWindowTakesNoInput() {
    // The window is activated and waited for, so key events sent to its QWindow reach the focus
    // widget as real input.
    MainWindow& window = Open({"A", "B", "C"});
    QWindow* handle = window.windowHandle();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Select(2);
    window.setSeparatorText(QStringLiteral("x"));
    window.setBusy(true);
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    for (const char* name : {"PushButton3", "PushButton5", "PushButton6", "Option6", "Option3"}) {
      UserClick(name);
    }
    window.listView()->setFocus();
    // Every input below goes through the window handle or the viewport as the user would send it.
    // After all of it, entries, selection, options and separator must be unchanged.
    QTest::keyClick(handle, Qt::Key_Delete);
    test::UserDoubleClick(Viewport(), EntryCentre(2));
    QTest::mousePress(handle, Qt::LeftButton, {}, test::InWindow(Viewport(), EntryCentre(1)));
    QTest::mouseMove(handle, test::InWindow(Viewport(), EntryCentre(3)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, test::InWindow(Viewport(), EntryCentre(3)));
    auto* separatorBox = Control<QLineEdit>("Text1");
    separatorBox->setFocus();
    QTest::keyClick(handle, Qt::Key_Y);
    QCOMPARE(Entries(window), (QStringList{"A", "B", "C"}));
    QCOMPARE(window.selectedPosition(), 2);
    QVERIFY(Selected("Option5") && Selected("Option1"));
    QCOMPARE(window.separatorText(), QStringLiteral("x"));

    // What the display holds when the work ends: a click on Clear List and a
    // double-click on an entry, made during a step that ran no events.
    auto queue = [&](QEvent::Type type, QWidget* control, QPoint at, Qt::MouseButtons held) {
      const QPoint point = test::InWindow(control, at);
      QCoreApplication::postEvent(handle, new QMouseEvent(type, point, window.mapToGlobal(point),
                                                          Qt::LeftButton, held, Qt::NoModifier));
    };
    QWidget* clear = Control<QWidget>("PushButton6");
    queue(QEvent::MouseButtonPress, clear, {}, Qt::LeftButton);
    queue(QEvent::MouseButtonRelease, clear, {}, Qt::NoButton);
    queue(QEvent::MouseButtonDblClick, Viewport(), EntryCentre(2), Qt::LeftButton);
    // Busy is cleared before the queued events are processed. They must still be dropped, so the
    // list keeps all three entries.
    window.setBusy(false);
    QVERIFY(!window.isBusy());
    QCoreApplication::processEvents();
    QCOMPARE(Entries(window), (QStringList{"A", "B", "C"}));

    // Idle again: the same input acts.
    test::UserDoubleClick(Viewport(), EntryCentre(2));
    QCOMPARE(Entries(window), (QStringList{"A", "C"}));
    UserClick("PushButton6");
    QCOMPARE(window.count(), 0);
  }

  // Pressing on an entry shows the drag pointer, a bitmap cursor. Each move over another entry
  // with the button held swaps the dragged entry with that one: A goes to 2, then to 3. Release
  // restores the arrow and keeps the selection on the dragged entry.
  void dragCarriesTheEntry() {
    MainWindow& window = Open({"A", "B", "C", "D"});
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, EntryCentre(1));
    QCOMPARE(Viewport()->cursor().shape(), Qt::BitmapCursor);
    MoveOver(Viewport(), EntryCentre(2), Qt::LeftButton);
    QCOMPARE(Entries(window), (QStringList{"B", "A", "C", "D"}));
    QCOMPARE(window.selectedPosition(), 2);
    MoveOver(Viewport(), EntryCentre(3), Qt::LeftButton);
    QCOMPARE(Entries(window), (QStringList{"B", "C", "A", "D"}));
    QCOMPARE(window.selectedPosition(), 3);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, EntryCentre(3));
    QCOMPARE(window.selectedPosition(), 3);
    QCOMPARE(Viewport()->cursor().shape(), Qt::ArrowCursor);
    // Moving without a button held exchanges nothing.
    MoveOver(Viewport(), EntryCentre(1));
    QCOMPARE(Entries(window), (QStringList{"B", "C", "A", "D"}));
  }

  // The right button drags too. Jumping from 1 straight to 4 swaps just those two (A B C D → D B C
  // A); B and C stay where they are.
  void dragJumpExchangesJustTwo() {
    MainWindow& window = Open({"A", "B", "C", "D"});
    QTest::mousePress(Viewport(), Qt::RightButton, {}, EntryCentre(1));
    MoveOver(Viewport(), EntryCentre(4), Qt::RightButton);
    QCOMPARE(Entries(window), (QStringList{"D", "B", "C", "A"}));
    QCOMPARE(window.selectedPosition(), 4);
  }

  // Moving over an entry with the same text as the dragged one swaps nothing, and the selection
  // stays at 1.
  void dragOverEqualTextChangesNothing() {
    MainWindow& window = Open({"A", "B", "A"});
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, EntryCentre(1));
    MoveOver(Viewport(), EntryCentre(3), Qt::LeftButton);
    QCOMPARE(Entries(window), (QStringList{"A", "B", "A"}));
    QCOMPARE(window.selectedPosition(), 1);
  }

  // Deleting the pressed entry ends its drag, so moving on swaps nothing.
  void dragOfARemovedEntryDoesNothing() {
    MainWindow& window = Open({"A", "B", "C"});
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, EntryCentre(1));
    QTest::keyClick(window.listView(), Qt::Key_Delete);
    MoveOver(Viewport(), EntryCentre(2), Qt::LeftButton);
    QCOMPARE(Entries(window), (QStringList{"B", "C"}));
    // The same after Move Up has replaced the dragged entry by a new one.
    window.AddPath(QStringLiteral("D"));
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, EntryCentre(2));
    Click("PushButton3");
    MoveOver(Viewport(), EntryCentre(3), Qt::LeftButton);
    QCOMPARE(Entries(window), (QStringList{"C", "B", "D"}));
  }

  // With an empty program folder the drag pointer file is missing. The press keeps the arrow, but
  // dragging still swaps entries.
  void dragPointerWithoutItsFile() {
    QTemporaryDir empty;
    SetProgramFolder(empty.path());
    Open({"A", "B"});
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, EntryCentre(1));
    QCOMPARE(Viewport()->cursor().shape(), Qt::ArrowCursor);
    MoveOver(Viewport(), EntryCentre(2), Qt::LeftButton);
    QCOMPARE(Entries(*window_), (QStringList{"B", "A"}));
  }

  // A named pipe called drag.ico beside the program is no pointer file: a
  // click on an entry gives the standard arrow at once, and the drag works.
  void dragPointerFromANamedPipe() {
    // Opening a FIFO for reading blocks until a writer appears, so the press runs inside
    // test::DoesNotWaitOn on the pipe. The arrow must show and the drag must still swap A and B.
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("drag.ico"));
    QVERIFY(test::MakeFifo(pipe));
    SetProgramFolder(folder.path());
    MainWindow& window = Open({"A", "B"});
    QWindow* handle = window.windowHandle();
    QVERIFY(test::DoesNotWaitOn(pipe, [&] {
      QTest::mousePress(handle, Qt::LeftButton, {}, test::InWindow(Viewport(), EntryCentre(1)));
    }));
    QCOMPARE(Viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(handle, test::InWindow(Viewport(), EntryCentre(2)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, test::InWindow(Viewport(), EntryCentre(2)));
    QCOMPARE(Entries(window), (QStringList{"B", "A"}));
  }

  // The row names the fake screen Y of the pointer. At 304 or above the list scrolls up, from 305
  // to 364 it does not scroll, and from 365 down it scrolls down. These are the boundary values on
  // each side.
  void dragScrollsByScreenPosition_data() {
    QTest::addColumn<int>("screenY");
    QTest::addColumn<int>("scrolled");  // -1 up, 0 none, 1 down
    QTest::newRow("304") << 304 << -1;
    QTest::newRow("305") << 305 << 0;
    QTest::newRow("364") << 364 << 0;
    QTest::newRow("365") << 365 << 1;
  }
  // Forty entries with entry 20 centred, so entries lie hidden both above and below the view.
  void dragScrollsByScreenPosition() {
    QFETCH(int, screenY);
    QFETCH(int, scrolled);
    QStringList entries;
    for (int i = 1; i <= 40; ++i) entries << QStringLiteral("/deck%1.pptx").arg(i);
    MainWindow& window = Open(entries);
    QTreeWidget* list = window.listView();
    list->scrollToItem(list->topLevelItem(19), QAbstractItemView::PositionAtCenter);
    QScrollBar* bar = list->verticalScrollBar();
    // Drag from the first visible entry to the last visible one: both
    // neighbours of the hit entry lie outside the view.
    QTreeWidgetItem* top = list->itemAt(QPoint(5, 2));
    QTreeWidgetItem* bottom = list->itemAt(QPoint(5, Viewport()->height() - 2));
    QVERIFY(top && bottom && top != bottom);
    const int before = bar->value();
    // desktop_.pointer fakes the screen position the drag code reads, independent of where the
    // mouse events land.
    desktop_.pointer = QPoint(100, screenY);
    // Two drags, both from the opposite edge row: one onto the bottom row, one onto the top row.
    // The scroll bar is reset before each so both measure from the same value.
    for (QTreeWidgetItem* hit : {bottom, top}) {
      bar->setValue(before);
      const QPoint from = list->visualItemRect(hit == top ? bottom : top).center();
      QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
      MoveOver(Viewport(), list->visualItemRect(hit).center(), Qt::LeftButton);
      QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, list->visualItemRect(hit).center());
      const int moved = bar->value() - before;
      // Only the neighbour on the side the screen position names is brought
      // into view, and only when it was out of view.
      if (hit == top) QCOMPARE(moved < 0, scrolled < 0);
      if (hit == bottom) QCOMPARE(moved > 0, scrolled > 0);
      if (scrolled == 0) QCOMPARE(moved, 0);
    }
  }

  // The hand shows over push buttons and then stays while the pointer crosses the separator box
  // and the progress bar. It gives way to the default over the frames, the options, the window's
  // bottom margin and the list.
  void pointerRules() {
    MainWindow& window = Open({"A"});
    QVERIFY(window.hasHandPointerImage());
    auto over = [&](const char* name) { MoveOver(Control<QWidget>(name), QPoint(2, 2)); };
    over("PushButton1");
    QCOMPARE(window.mousePointer(), MainWindow::Pointer::Hand);
    // While the hand shows, the separator box carries the bitmap cursor too. It returns to the
    // I-beam once the default applies.
    QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(Control<QLineEdit>("Text1")->cursor().shape(), Qt::BitmapCursor);
    over("Text1");
    over("ProgressBar1");
    QCOMPARE(window.mousePointer(), MainWindow::Pointer::Hand);
    for (const char* plain : {"Frame1", "Option3", "Frame2", "Option6"}) {
      over("PushButton3");
      QCOMPARE(window.mousePointer(), MainWindow::Pointer::Hand);
      over(plain);
      QCOMPARE(window.mousePointer(), MainWindow::Pointer::Default);
    }
    over("PushButton9");
    MoveOver(&window, QPoint(2, 530));
    QCOMPARE(window.mousePointer(), MainWindow::Pointer::Default);
    over("PushButton2");
    MoveOver(Viewport(), QPoint(5, 5));
    QCOMPARE(window.mousePointer(), MainWindow::Pointer::Default);
    QCOMPARE(Control<QLineEdit>("Text1")->cursor().shape(), Qt::IBeamCursor);

    // While busy the hourglass stays wherever the pointer goes.
    window.setBusy(true);
    for (const char* name : {"PushButton5", "Frame1", "Option1", "ListView1", "Text1"}) {
      over(name);
      QCOMPARE(window.mousePointer(), MainWindow::Pointer::Hourglass);
    }
    MoveOver(Viewport(), QPoint(5, 5));
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    QCOMPARE(Viewport()->cursor().shape(), Qt::WaitCursor);
  }

  // Without a hand pointer file, hovering a push button sets no cursor on the window, and the
  // window is not left busy.
  void handPointerWithoutItsFile() {
    QTemporaryDir empty;
    SetProgramFolder(empty.path());
    MainWindow& window = Open();
    QVERIFY(!window.hasHandPointerImage());
    MoveOver(Control<QWidget>("PushButton1"), QPoint(2, 2));
    QVERIFY(!window.testAttribute(Qt::WA_SetCursor));
    QVERIFY(!window.isBusy());
  }

  void unreadableHandPointerIsReportedAtLine106_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("not a pointer") << false;
    QTest::newRow("a named pipe") << true;
  }
  // A HAND-M.CUR that is either a text file or a FIFO must not block opening and must give exactly
  // one error report. The report names the file and holds the load procedure's text followed by
  // the line it reports. Loading then carries on.
  void unreadableHandPointerIsReportedAtLine106() {
    QFETCH(bool, pipe);
    QTemporaryDir folder;
    const QString hand = folder.filePath(QStringLiteral("HAND-M.CUR"));
    if (pipe) {
      QVERIFY(test::MakeFifo(hand));
    } else {
      QFile file(hand);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not a pointer");
    }
    SetProgramFolder(folder.path());
    std::unique_ptr<MainWindow> opened;
    QVERIFY(test::DoesNotWaitOn(hand, [&] { opened = test::OpenWindow(desktop_); }));
    // Handed to the fixture so that cleanup ends this window like any other.
    window_ = std::move(opened);
    MainWindow& window = *window_;
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::ErrorReport);
    QVERIFY(shown[0].text.contains(QStringLiteral("HAND-M.CUR")));
    QVERIFY(shown[0].text.contains(QLatin1String(procedure_text::kLoadMainWindow) +
                                   QStringLiteral("at line 106\r\r")));
    // The load step went on.
    QCOMPARE(window.listView()->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));
  }

  // A results folder that cannot be used ends the program before the window
  // shows, with a message that names the folder, what is wrong and what to
  // do: not the message for a spreadsheet that cannot start.
  void unusableResultsFolderEndsBeforeTheWindowShows_data() {
    QTest::addColumn<bool>("othersMayWrite");
    QTest::newRow("a file in the way") << false;
    QTest::newRow("others may write to it") << true;
  }
  // Two cases: a plain file named "cache" where the cache folder should be, or a results folder
  // that others may write to (mode 770). XDG_CACHE_HOME points at that place for the run and is
  // restored right after.
  void unusableResultsFolderEndsBeforeTheWindowShows() {
    QFETCH(bool, othersMayWrite);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QString named = cache;
    if (othersMayWrite) {
      named = cache + QStringLiteral("/Tabulon/results");
      QVERIFY(QDir().mkpath(named));
      QVERIFY(QFile::setPermissions(named, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::WriteGroup |
                                               QFile::ExeGroup));
    } else {
      QFile file(cache);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // The program runs to its end here. It must return 0 and request exactly one message titled
    // with the program name, and no top-level widget may be left visible.
    const int status = RunProgram(*qApp);
    qputenv("XDG_CACHE_HOME", saved);
    QCOMPARE(status, 0);
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::Message);
    QCOMPARE(shown[0].title, QStringLiteral("Tabulon"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("The results folder")),
             qPrintable(shown[0].text));
    QVERIFY(shown[0].text.contains(named));
    QVERIFY(!shown[0].text.contains(QStringLiteral("842001")));
    if (othersMayWrite) QVERIFY(shown[0].text.contains(QStringLiteral("(chmod go-w)")));
    for (QWidget* topLevel : QApplication::topLevelWidgets()) QVERIFY(!topLevel->isVisible());
  }

  // Qt's display name follows the application name when none is set. The test makes that name
  // differ from every expected title, so any appended name would show in them.
  void titlesAreTheBoxesOwn() {
    // Qt would append a display name to every title on the desktop.
    QCoreApplication::setApplicationName(QStringLiteral("form1-test"));
    MainWindow& window = Open();
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("form1-test"));
    Dialogs::setScripted(false);
    QStringList titles;
    QTimer poll;
    // Every 20 ms the current modal box has its title recorded and, if it is a QDialog, is
    // rejected. That lets each of the three calls below return.
    connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        titles << box->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
      }
    });
    poll.start(20);
    window.dialogs().errorReport(ErrorReport{QStringLiteral("Something failed"), {}, {}, 0});
    window.dialogs().getExistingDirectory(QStringLiteral("Please select folder:"),
                                          QDir::homePath());
    window.dialogs().message(window.dialogs().applicationTitle(),
                             QStringLiteral("No files added."));
    poll.stop();
    Dialogs::setScripted(true);
    QCOMPARE(titles, (QStringList{"Application Error", "Please select folder:", "Tabulon"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tabulon"));
  }

  // Tab stops, arrow keys within the option groups, and Return or Enter on the focused push
  // button.
  void keyboardTabStopsArrowsAndEnter() {
    MainWindow& window = Open({"/a.pptx", "/b.pptx", "/c.pptx"});
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto focusName = [] {
      QWidget* focus = QApplication::focusWidget();
      return focus ? focus->objectName() : QString();
    };
    auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // A round of Tab from the list: each option group is one stop, on its
    // selected button.
    auto tabRound = [&] {
      window.listView()->setFocus(Qt::TabFocusReason);
      QStringList stops;
      do {
        press(Qt::Key_Tab);
        stops << focusName();
      } while (focusName() != "ListView1" && stops.size() < 30);
      return stops;
    };
    const QStringList buttons = {"PushButton3", "PushButton5", "PushButton1", "PushButton4",
                                 "PushButton2", "PushButton6", "PushButton9", "ListView1"};
    // Each option group gives one stop, on its selected button: Option1 and Option5 on a first
    // start.
    QCOMPARE(tabRound(), QStringList({"Text1", "Option1", "Option5"}) + buttons);
    // The arrow keys move inside a group and select as they go.
    window.listView()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Option1"));
    // Down moves to the next button in the group and selects it.
    press(Qt::Key_Down);
    QCOMPARE(focusName(), QStringLiteral("Option2"));
    QVERIFY(Selected("Option2") && !Selected("Option1"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Option5"));
    press(Qt::Key_Down);
    QVERIFY(Selected("Option6") && !Selected("Option5"));
    QCOMPARE(tabRound(), QStringList({"Text1", "Option2", "Option6"}) + buttons);
    // A click on the separator option moves the group's stop to it.
    QTest::mouseClick(Control<QRadioButton>("Option7"), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(Selected("Option7"));
    QCOMPARE(tabRound(), QStringList({"Text1", "Option6", "Option7"}) + buttons);

    // Return and Enter press the focused button.
    Select(2);
    Control<QPushButton>("PushButton3")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    QCOMPARE(Entries(window), (QStringList{"/b.pptx", "/a.pptx", "/c.pptx"}));
    Control<QPushButton>("PushButton6")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(window.count(), 0);
  }

  void darkSchemeKeepsEveryLabelReadable_data() {
    QTest::addColumn<bool>("skin");
    QTest::newRow("plain, the scheme turns dark while the program runs") << false;
    QTest::newRow("the example skin on a dark desktop") << true;
  }
  // Every caption must reach a contrast of at least 4.5:1 against its background in a grab of the
  // dark window. Plain row: the palette turns dark after the window opens. Skin row: the example
  // skin is copied into the program folder as x/o.cjs and the palette is dark before the window
  // opens.
  void darkSchemeKeepsEveryLabelReadable() {
    QFETCH(bool, skin);
    const QPalette light = QApplication::palette();
    QTemporaryDir program;
    if (skin) {
      QDir().mkpath(program.filePath(QStringLiteral("x")));
      QVERIFY(QFile::copy(test::SourceDir() + QStringLiteral("/assets/skins/slate/o.cjs"),
                          program.filePath(QStringLiteral("x/o.cjs"))));
      SetProgramFolder(program.path());
      QApplication::setPalette(DarkPalette());
    }
    MainWindow& window = Open({"/home/ana/Talks/Quarterly review.pptx", "/home/ana/Budget.odp"});
    window.setSeparatorText(QStringLiteral("ab"));
    // Progress text and a separator are set so that both controls show letters to measure.
    window.setProgress(0, QStringLiteral("Processing: Budget.odp"));
    QApplication::setPalette(DarkPalette());
    // Lets the palette change reach every widget before the grab.
    QApplication::processEvents();
    const QImage picture = window.grab().toImage();
    // One palette: the frames and options take the colours of the scheme.
    const QColor frame = Control<QGroupBox>("Frame1")->palette().color(QPalette::Window);
    QApplication::setPalette(light);
    SetProgramFolder({});

    struct Label {
      QString name;
      QRect area;  // in the window
    };
    QList<Label> labels;
    // Maps an area in a widget's coordinates into the window's, which is where the grabbed picture
    // is drawn.
    auto inWindow = [&](QWidget* widget, QRect area) {
      return QRect(widget->mapTo(&window, area.topLeft()), area.size());
    };
    for (int n = 1; n <= 7; ++n) {
      auto* option = Control<QRadioButton>(qPrintable(QStringLiteral("Option%1").arg(n)));
      QStyleOptionButton style;
      style.initFrom(option);
      style.text = option->text();
      // The area the style reserves for the radio button's text, excluding its indicator.
      const QRect text =
          option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
      labels.append({option->objectName(), inWindow(option, text)});
    }
    for (const char* name : {"Frame1", "Frame2"}) {
      auto* frame = Control<QGroupBox>(name);
      const QFontMetrics metrics(frame->font());
      // A group box title is measured from the box's corner: its text width plus 16 pixels for the
      // margins, and one line high.
      labels.append(
          {name, inWindow(frame, QRect(0, 0, metrics.horizontalAdvance(frame->title()) + 16,
                                       metrics.height()))});
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
      // The caption of Move Up and Move Down stands under the arrow.
      const int top = button->height() > 40 ? 40 : 4;
      labels.append(
          {button->objectName(), inWindow(button, button->rect().adjusted(4, top, -4, -4))});
    }
    auto* progress = Control<QProgressBar>("ProgressBar1");
    labels.append({"ProgressBar1", inWindow(progress, progress->rect().adjusted(3, 3, -3, -3))});
    auto* separatorBox = Control<QLineEdit>("Text1");
    labels.append({"Text1", inWindow(separatorBox, separatorBox->rect().adjusted(3, 3, -3, -3))});
    auto* list = window.listView();
    labels.append({"list header", inWindow(list->header(), list->header()->rect())});
    labels.append(
        {"list entry", inWindow(list->viewport(), list->visualItemRect(list->topLevelItem(0)))});
    for (const Label& label : labels) {
      const double contrast = TextContrast(picture, label.area);
      QVERIFY2(contrast >= 4.5,
               qPrintable(
                   QStringLiteral("%1: contrast %2 : 1").arg(label.name).arg(contrast, 0, 'f', 2)));
    }
    // Only the plain row pins the frames to the dark Base colour.
    if (!skin) QCOMPARE(frame, DarkPalette().color(QPalette::Base));
  }

  // An exchange file written during a run is deleted when the window closes. The fake desktop's
  // end counter then reads 1.
  void closingEndsTheProgram() {
    MainWindow& window = Open();
    // The closing removes the exchange file of a run in progress, then ends
    // the program.
    ExchangeFile exchange = ExchangeFile::Write(QStringLiteral("slide text"));
    QVERIFY(QFile::exists(exchange.path()));
    window.close();
    QVERIFY(!QFile::exists(exchange.path()));
    QCOMPARE(desktop_.ends, 1);
  }

  // Entries are added in drop order after the existing ones, and a space in a name is kept. A drag
  // holding only a web address is refused at enter, so no drop would follow.
  void filesDroppedOnTheListAreAdded() {
    MainWindow& window = Open({"/first.pptx"});
    QTemporaryDir talks;
    const QString b = talks.filePath(QStringLiteral("b.pptx"));
    const QString ab = talks.filePath(QStringLiteral("a b.odp"));
    for (const QString& path : {b, ab}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(ab)});
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/deck.pptx"))});
    const QPoint at = EntryCentre(1);
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &drop);
    QCOMPARE(Entries(window), (QStringList{"/first.pptx", b, ab}));
  }

  // The text is shown exactly as given, with no %p or %v expansion. A value of 250 is clamped to
  // 100, while 42.5 is kept as given.
  void progressShowsItsTextAsGiven() {
    MainWindow& window = Open();
    QCOMPARE(window.progressText(), QStringLiteral("Progress Bar"));
    window.setProgress(42.5, QStringLiteral("deck %p %v 100%"));
    QCOMPARE(window.progressText(), QStringLiteral("deck %p %v 100%"));
    QCOMPARE(Control<QProgressBar>("ProgressBar1")->text(), QStringLiteral("deck %p %v 100%"));
    QCOMPARE(window.progressValue(), 42.5);
    window.setProgress(250, QString());
    QCOMPARE(window.progressValue(), 100.0);
  }
};

}  // namespace tabulon

// Creates the application object and runs each private slot of the class in turn. The .moc include
// supplies the meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(tabulon::MainWindowTest)
#include "MainWindowTest.moc"
