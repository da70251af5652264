#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "engine/deck/Deck.h"

namespace tabulon::cli {

// The records of one deck for the jsonl output: one JSON object per line for
// every shape with a text frame, in slide order and, within a slide, in shape
// order: {"file": FILE, "slide": S, "shape": K, "text": TEXT}. Slides and
// shapes count from 1, every top-level shape counted (with a text frame or
// not). TEXT is the shape's text, its paragraph break CR written as "\n".
// FILE is the name as a file manager shows it; when the name is not UTF-8
// (each byte that is not shows as U+FFFD there) a field "file_bytes" after
// it gives the name's exact bytes in base64.
//
// With `include`, the texts it adds (engine/deck/DeckTexts.h) are records too,
// in their order, each with "kind": "group", "table" or "notes" after
// "shape"; a text inside a group has "path": the positions from the top-level
// group (its "shape") down; a table cell has "row" and "column" (from 1); a
// notes text's "shape" counts the notes page's shapes. The fields are those
// of engine/deck/TextRecords.h, which the Python module's records have too.
QByteArray JsonLines(const QString& file, const Deck& deck, const Include& include = {});

// A JSON string literal for `text`, UTF-8: quotes, backslashes and control
// characters escaped; a lone surrogate, which UTF-8 cannot hold, as \uXXXX.
void AppendJsonString(QByteArray& out, const QString& text);

// The single-sheet layout's cells of a marked run text, as CSV (RFC 4180,
// UTF-8, rows ended by CR LF): the text is cut into rows and cells exactly as
// the spreadsheet opens the exchange file, and the used range is written,
// every row with as many fields as the widest. A soft line break (U+000B) is a
// line break inside its cell, as in the workbook. `source` names the output
// in failures. Throws Failure when the cells do not fit on a sheet.
QByteArray CsvOfRunText(const QString& markedRunText, const QString& source);

}  // namespace tabulon::cli
