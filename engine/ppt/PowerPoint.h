#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include "engine/deck/Deck.h"

namespace tabulon::ppt {

// Reads a compound file held in memory, as ReadCompoundFile does for a file on
// disk (for tests, fuzzing and benchmarks). Throws Failure whose description
// calls the file `name`. `today` is the date that date and time fields show
// (the binary format keeps no cached value).
Deck ReadCompoundBytes(QByteArrayView bytes, const QString& name, QDate today,
                       const Include& include = {});

// Reads the slides of a PowerPoint 97-2003 document from its two streams.
// Throws ReadError.
Deck ReadPowerPointStreams(QByteArrayView currentUser, QByteArrayView document, QDate today,
                           const Include& include = {});

}  // namespace tabulon::ppt
