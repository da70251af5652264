/*
 * Holds one presentation read from disk and answers object-model questions about it through
 * 1-based slide and shape indexes, with one process-wide running instance shared by Create and
 * GetRunning. open loads a Deck through ReadPresentation. Every accessor reaches the deck through
 * active(), which throws Failure until an open has succeeded. Range checks throw Failure naming
 * the file. quit drops the deck and clears the running instance.
 */
#include "engine/presentation/PresentationApplication.h"

#include <mutex>

#include "base/Failure.h"

namespace tabulon {

namespace {

// One instance runs at a time: starting it again reaches the same one, as the
// application's single-instance behaviour gives.
std::mutex runningMutex;
// A weak pointer, so the instance ends once its last owner lets go; lock() then yields null and
// the next Create makes a fresh one.
std::weak_ptr<PresentationApplication> running;

}  // namespace

std::shared_ptr<PresentationApplication> PresentationApplication::Create() {
  const std::lock_guard lock(runningMutex);
  // While an instance lives, Create hands back that same one instead of starting a second.
  if (auto existing = running.lock()) return existing;
  auto instance = std::make_shared<PresentationApplication>();
  running = instance;
  return instance;
}

std::shared_ptr<PresentationApplication> PresentationApplication::GetRunning() {
  const std::lock_guard lock(runningMutex);
  if (auto existing = running.lock()) return existing;
  throw Failure(QStringLiteral("The presentation application is not running."));
}

void PresentationApplication::open(const QString& fileName) {
  // The old deck is dropped first, so if ReadPresentation throws, no stale presentation stays
  // active; fileName_ already holds the new name for later messages.
  active_.reset();
  fileName_ = fileName;
  active_ = ReadPresentation(fileName);
}

const Deck& PresentationApplication::active() const {
  if (!active_) throw Failure(QStringLiteral("No presentation is open."));
  return *active_;
}

int PresentationApplication::slidesCount() const {
  return static_cast<int>(active().slides.size());
}

int PresentationApplication::shapesCount(int slide) const {
  const Deck& deck = active();
  // Indexes are 1-based: slide 1 is slides[0], and both 0 and count+1 throw.
  if (slide < 1 || slide > static_cast<int>(deck.slides.size())) {
    throw Failure(QStringLiteral("%1 has no slide %2.").arg(fileName_).arg(slide));
  }
  return static_cast<int>(deck.slides[static_cast<std::size_t>(slide - 1)].shapes.size());
}

const Shape& PresentationApplication::shapeAt(int slide, int shape) const {
  // Checks the open deck and the slide index first, so a bad slide is reported before a bad shape;
  // slide 2, shape 3 reads slides[1].shapes[2].
  const int count = shapesCount(slide);
  if (shape < 1 || shape > count) {
    throw Failure(
        QStringLiteral("Slide %1 of %2 has no shape %3.").arg(slide).arg(fileName_).arg(shape));
  }
  return active_->slides[static_cast<std::size_t>(slide - 1)]
      .shapes[static_cast<std::size_t>(shape - 1)];
}

bool PresentationApplication::hasTextFrame(int slide, int shape) const {
  return shapeAt(slide, shape).hasTextFrame;
}

QString PresentationApplication::text(int slide, int shape) const {
  const Shape& s = shapeAt(slide, shape);
  if (!s.hasTextFrame) {
    throw Failure(QStringLiteral("Shape %1 of slide %2 of %3 has no text frame.")
                      .arg(shape)
                      .arg(slide)
                      .arg(fileName_));
  }
  return s.text;
}

void PresentationApplication::save() {
  // Only checks that a presentation is open; nothing is written.
  active();
}

void PresentationApplication::quit() {
  active_.reset();
  quit_ = true;
  const std::lock_guard lock(runningMutex);
  // Clears the shared pointer only while it still refers to this instance.
  if (running.lock().get() == this) running.reset();
}

}  // namespace tabulon
