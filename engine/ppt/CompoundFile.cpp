#include "engine/Failure.h"
#include "engine/presentation/Deck.h"

namespace tabulon {

Deck ReadCompoundFile(const QString& path) {
  throw Failure(
      QStringLiteral("%1 is a PowerPoint 97-2003 file, which cannot be read yet.").arg(path));
}

}  // namespace tabulon
