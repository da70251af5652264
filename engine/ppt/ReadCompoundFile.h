#pragma once

#include <QDate>
#include <QString>
#include <cstddef>

#include "engine/deck/Deck.h"

// The reader of compound files: PowerPoint 97-2003 presentations (.ppt, .pps,
// .pot). The compound-file container and the record reader behind this entry
// stay inside this folder.
namespace tabulon::ppt {

// Reads the compound file at `path`, which the caller has sniffed by its
// signature D0 CF 11 E0 A1 B1 1A E1, and never writes to it. An encrypted zip
// package is a compound file too, and is refused as password-protected; a
// rights-managed deck or package is refused as rights-managed.
// Throws ReadError (engine/deck/ReadError.h) for what it cannot read; the
// caller names the file in the message. `today` is the date that date fields
// show (the format keeps no value of its own).
// `include` says what the reading takes beyond top-level text frames.
Deck ReadCompoundFile(const QString& path, QDate today, const Include& include = {});

// The same for a compound file held in memory.
Deck ReadCompoundFile(const char* data, std::size_t size, QDate today, const Include& include = {});

}  // namespace tabulon::ppt
