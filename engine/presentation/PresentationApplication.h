#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "engine/presentation/Deck.h"

namespace tabulon {

// The presentation application, as the import run drives it: started, made
// visible, asked to open a presentation, read through the object model
// (slides, shapes, text frames), saved and quit. It reads the files itself and
// never writes to them: Save leaves the file as it is. Slide and shape
// indexes are 1-based, as in the object model.
class PresentationApplication {
 public:
  // Starts a new instance; it becomes the running instance.
  static std::shared_ptr<PresentationApplication> Create();
  // The running instance (the one started last that has not quit). Throws
  // Failure when none runs.
  static std::shared_ptr<PresentationApplication> GetRunning();

  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }

  // Presentations.Open: reads the file; it becomes the active presentation.
  void open(const QString& fileName);

  // ActivePresentation.Slides.count
  int slidesCount() const;
  // Slides(slide).Shapes.count
  int shapesCount(int slide) const;
  // Slides(slide).Shapes(shape).HasTextFrame
  bool hasTextFrame(int slide, int shape) const;
  // Slides(slide).Shapes(shape).TextFrame.TextRange.Text
  QString text(int slide, int shape) const;

  // ActivePresentation.Save: the file stays untouched (see the class comment).
  void save();
  // Quit: closes the presentation; the instance no longer runs.
  void quit();

 private:
  const Deck& active() const;
  const Shape& shapeAt(int slide, int shape) const;

  bool visible_ = false;
  bool quit_ = false;
  QString fileName_;
  std::optional<Deck> active_;
};

}  // namespace tabulon
