#include "startup/Skin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTreeWidget>

#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "window/MainWindow.h"

namespace tabulon {

namespace {

// Larger files are not style sheets a person wrote.
constexpr qint64 kMaxSkinBytes = 1 << 20;

// Collects Qt's complaint about a style sheet it cannot parse while a widget
// is being polished; every other message goes on to the previous handler.
class ParseWatch {
 public:
  ParseWatch() {
    active_ = this;
    previous_ = qInstallMessageHandler(&ParseWatch::Handle);
  }
  ~ParseWatch() {
    qInstallMessageHandler(previous_);
    active_ = nullptr;
  }
  bool failed() const { return failed_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (active_ && text.startsWith(QLatin1String("Could not parse stylesheet"))) {
      active_->failed_ = true;
      return;
    }
    if (active_ && active_->previous_) active_->previous_(type, context, text);
  }
  static inline ParseWatch* active_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  bool failed_ = false;
};

// Whether Qt reads the whole style sheet. It is tried on a window of its own
// that is never shown, with controls of every kind the main window has: Qt
// applies what it could read of a sheet that fails part way, so the main
// window must not see a sheet before it is known to be whole.
bool ParsesWhole(const QString& sheet) {
  ParseWatch watch;
  QWidget probe;
  new QGroupBox(&probe);
  new QRadioButton(&probe);
  new QPushButton(&probe);
  new QLineEdit(&probe);
  new QProgressBar(&probe);
  new QTreeWidget(&probe);
  probe.setStyleSheet(sheet);
  probe.ensurePolished();
  for (QWidget* control : probe.findChildren<QWidget*>()) control->ensurePolished();
  return !watch.failed();
}

QString ReadStyleSheet(const QString& path) {
  QFile file;
  int fd = -1;
  try {
    fd = OpenRegularFile(path);
  } catch (const Failure& failure) {
    throw Failure(QStringLiteral("The skin cannot be read: %1").arg(failure.description()));
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    throw Failure(
        QStringLiteral("The skin \"%1\" cannot be read: %2").arg(path, file.errorString()));
  }
  if (file.size() > kMaxSkinBytes) {
    throw Failure(
        QStringLiteral("The skin \"%1\" is larger than %2 bytes.").arg(path).arg(kMaxSkinBytes));
  }
  const QByteArray bytes = file.read(kMaxSkinBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    throw Failure(
        QStringLiteral("The skin \"%1\" cannot be read: %2").arg(path, file.errorString()));
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  if (decoder.hasError() || text.contains(QChar(0))) {
    throw Failure(QStringLiteral("The skin \"%1\" is not UTF-8 text.").arg(path));
  }
  return text;
}

}  // namespace

QString UserSkinFilePath() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset, as the desktop's folder rules say.
  if (!QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/Tabulon/x/o.cjs");
}

QString SkinFilePath() {
  // A user's own skin comes first, so that skinning needs no root.
  const QString user = UserSkinFilePath();
  if (SkinFileExists(user)) return user;
  return ProgramFolder() + QStringLiteral("/x/o.cjs");
}

bool SkinFileExists(const QString& path) {
  const QFileInfo info(path);
  // Without QDir::Hidden and QDir::System the listing leaves out hidden
  // files and dangling links; QDir::Files leaves out folders.
  const QStringList found = info.dir().entryList(
      {info.fileName()}, QDir::Files | QDir::CaseSensitive | QDir::NoDotAndDotDot);
  return found.contains(info.fileName());
}

void ApplySkin(MainWindow& window) {
  const QString path = SkinFilePath();
  if (!SkinFileExists(path)) return;

  window.setPlainColours(QPalette::Button);

  const QString sheet = ReadStyleSheet(path);
  if (!ParsesWhole(sheet)) {
    throw Failure(
        QStringLiteral("The skin \"%1\" is not a style sheet that can be applied.").arg(path));
  }
  window.setStyleSheet(sheet);
}

}  // namespace tabulon
