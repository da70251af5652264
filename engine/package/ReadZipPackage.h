#pragma once

#include <QString>
#include <cstddef>

#include "engine/deck/Deck.h"

// The reader of the zip formats: PresentationML (.pptx and its family) and
// OpenDocument presentations (.odp). The zip container, the XML parser and
// the two formats' readers behind this entry stay inside this folder.
namespace tabulon::package {

// Reads the zip package at `path`, which the caller has sniffed as a zip
// file, and never writes to it. Throws ReadError (engine/deck/ReadError.h)
// for what it cannot read; the caller names the file in the message.
Deck ReadZipPackage(const QString& path, const Include& include = {});

// The same for a package held in memory (the bytes must outlive the call);
// `displayName` is the name the zip layer knows the file by.
Deck ReadZipPackage(const char* data, std::size_t size, const QString& displayName,
                    const Include& include = {});

}  // namespace tabulon::package
