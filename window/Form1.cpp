#include "window/Form1.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tabulon {

Form1::Form1(QWidget* parent) : QWidget(parent), dialogs_(this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tabulon"));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListView1"));
  list_->setHeaderLabels({QStringLiteral("PowerPoint File(s)")});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
}

Form1::~Form1() = default;

void Form1::AddPath(const QString& path) {
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, path);
}

int Form1::count() const {
  return list_->topLevelItemCount();
}

QString Form1::entryText(int position) const {
  return list_->topLevelItem(position - 1)->text(0);
}

QTreeWidget* Form1::listView() const {
  return list_;
}

bool Form1::isBusy() const {
  return cursor().shape() == Qt::WaitCursor;
}

void Form1::setBusy(bool busy) {
  setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

QString Form1::programFolder() {
  return QCoreApplication::applicationDirPath();
}

}  // namespace tabulon
