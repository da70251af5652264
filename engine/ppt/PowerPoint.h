#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <functional>

#include "engine/presentation/Deck.h"

namespace tabulon::ppt {

// Reads a compound file held in memory, as ReadCompoundFile does for a file on
// disk. `name` is what failure descriptions call the file. `today` is the date
// that date and time fields show (the binary format keeps no cached value).
Deck ReadCompoundBytes(QByteArrayView bytes, const QString& name, QDate today);

// Reads the slides of a PowerPoint 97-2003 document from its two streams.
// Throws ReadError.
Deck ReadPowerPointStreams(QByteArrayView currentUser, QByteArrayView document, QDate today);

// The clock ReadCompoundFile asks for today's date; the system date unless a
// test sets its own (an empty function restores the system date).
void SetClock(std::function<QDate()> clock);

}  // namespace tabulon::ppt
