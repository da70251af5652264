/*
 * "Slate", an example skin for Tabulon: a Qt style sheet.
 * To use it, copy this file to x/o.cjs beside the program (for example
 * /usr/local/lib/tabulon/x/o.cjs) and start Tabulon again. Remove the file to
 * go back to the plain look.
 */
QWidget#Form1 {
  background-color: #e6eaf0;
}
QGroupBox {
  background-color: #f5f7fa;
  border: 1px solid #9aa8b8;
  border-radius: 4px;
  margin-top: 7px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  left: 8px;
  padding: 0 3px;
  color: #24384d;
}
QRadioButton {
  background: transparent;
  color: #1f2d3a;
  spacing: 6px;
}
QRadioButton::indicator {
  width: 11px;
  height: 11px;
  border: 1px solid #5d738b;
  border-radius: 6px;
  background-color: #ffffff;
}
QRadioButton::indicator:hover {
  border-color: #2f5f91;
}
QRadioButton::indicator:checked {
  background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
                                    stop: 0 #2f5f91, stop: 0.55 #2f5f91, stop: 0.65 #ffffff);
}
QPushButton {
  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fdfdfe, stop: 1 #d3dbe5);
  border: 1px solid #7d8fa3;
  border-radius: 4px;
  color: #1f2d3a;
}
QPushButton:hover {
  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f2f7fd, stop: 1 #bfd1e6);
  border-color: #4f7aa8;
}
QPushButton:pressed {
  background-color: #b6c8dc;
}
QPushButton:focus {
  border-color: #2f5f91;
}
QTreeWidget {
  background-color: #ffffff;
  color: #1f2d3a;
  border: 1px solid #7d8fa3;
  selection-background-color: #4f7aa8;
  selection-color: #ffffff;
}
QHeaderView::section {
  background-color: #2c3e50;
  color: #ffffff;
  padding: 2px 4px;
  border: none;
  border-right: 1px solid #4a5f75;
}
QLineEdit {
  background-color: #ffffff;
  color: #1f2d3a;
  selection-background-color: #4f7aa8;
  selection-color: #ffffff;
  border: 1px solid #7d8fa3;
  border-radius: 3px;
}
QProgressBar {
  background-color: #ffffff;
  border: 1px solid #7d8fa3;
  border-radius: 4px;
  color: #1f2d3a;
  text-align: center;
}
QProgressBar::chunk {
  background-color: #8fb3d9;
}
