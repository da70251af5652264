#include "gather/Gather.h"

namespace tabulon {

void PushButton1_Click(Form1&) {}
void PushButton4_Click(Form1&) {}
void PushButton9_Click(Form1&) {}
void BuildSampleList() {}
bool ListView1_OLEDragOver(const QMimeData*) {
  return false;
}
void ListView1_OLEDragDrop(Form1&, const QMimeData*) {}

}  // namespace tabulon
