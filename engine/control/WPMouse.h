// The editor's mouse: a click places the caret, Shift+click and dragging select, a double click selects the
// word, the wheel scrolls. Points arrive in desktop pixels.
#pragma once

namespace zant {

class TWPEditorCore;

class TWPMouse {
 public:
  explicit TWPMouse(TWPEditorCore& core) : m_core(core) {}

  void Press(int x, int y, bool shift);
  void Move(int x, int y);
  void Release(int x, int y);
  void DoubleClick(int x, int y);
  // Wheel steps of 120 units; positive scrolls up.
  void Wheel(int angleDelta, bool ctrl);
  bool Dragging() const { return m_dragging; }

 private:
  bool PlaceAt(int x, int y, bool extend);

  TWPEditorCore& m_core;
  bool m_dragging = false;
};

}  // namespace zant
