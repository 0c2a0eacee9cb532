// The rulers of the main window: the horizontal ruler above the row of the vertical ruler, the editor and
// the assistant pane, both following the editor; "Pravítko" shows and hides the horizontal one.
#pragma once

class QAction;
class QWidget;

namespace zant {

class IEditorDocument;

// The central area around content (the splitter holding the editor): content itself when the editor is
// not the rich-text component.
QWidget* CreateRulerArea(IEditorDocument& editor, QWidget* content, QAction* showRuler);

}  // namespace zant
