// How Google Test shows Qt's texts in failure messages.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Shows texts in failure messages with their control characters spelled out.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"';
  for (const QChar c : s) {
    switch (c.unicode()) {
      case '\r':
        *os << "\\r";
        break;
      case '\n':
        *os << "\\n";
        break;
      case '\t':
        *os << "\\t";
        break;
      case '\v':
        *os << "\\v";
        break;
      default:
        *os << QString(c).toStdString();
    }
  }
  *os << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
