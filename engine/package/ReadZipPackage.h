#pragma once

#include <QString>
#include <cstddef>

#include "engine/deck/Deck.h"

// The reader of the zip formats: PresentationML (.pptx and its family) and
// OpenDocument presentations (.odp), and of flat OpenDocument presentations
// (.fodp, one XML file). The zip container, the XML parser and the formats'
// readers behind these entries stay inside this folder.
namespace tabulon::package {

// Reads the zip package at `path`, which the caller has sniffed as a zip
// file, and never writes to it. Throws ReadError (engine/deck/ReadError.h)
// for what it cannot read; the caller names the file in the message.
Deck ReadZipPackage(const QString& path, const Include& include = {});

// The same for a package held in memory (the bytes must outlive the call);
// `displayName` is the name the zip layer knows the file by.
Deck ReadZipPackage(const char* data, std::size_t size, const QString& displayName,
                    const Include& include = {});

// Reads the flat OpenDocument presentation at `path`, which the caller has
// sniffed as an XML file, and never writes to it; an XML file of another kind
// is "not a presentation". Throws ReadError as ReadZipPackage does.
Deck ReadFlatPackage(const QString& path, const Include& include = {});

// The same for a flat presentation held in memory.
Deck ReadFlatPackage(const char* data, std::size_t size, const Include& include = {});

}  // namespace tabulon::package
