// Placement of the rulers around the editor's row and their tie to the document and the ruler command.
#include "EditorRulers.h"

#include <QAction>
#include <QGridLayout>
#include <QPalette>
#include <QWidget>

#include "EditorDocument.h"
#include "WPRichText.h"
#include "WPRuler.h"

namespace zant {

QWidget* CreateRulerArea(IEditorDocument& editor, QWidget* content, QAction* showRuler) {
  auto* richText = qobject_cast<TWPRichText*>(editor.Widget());
  if (richText == nullptr) return content;
  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("pEditorArea"));
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto* ruler = new TWPRuler(area);
  auto* vertical = new TWPVertRuler(area);
  // The margins in the application's work-space colour.
  ruler->ColorMargin = area->palette().color(QPalette::Mid);
  vertical->ColorMargin = ruler->ColorMargin;
  grid->addWidget(ruler, 0, 0, 1, 2);
  grid->addWidget(vertical, 1, 0);
  grid->addWidget(content, 1, 1);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  ruler->Attach(richText);
  vertical->Attach(richText);
  // Every change through a ruler is a change of the document.
  for (TWPCustomRuler* r : {static_cast<TWPCustomRuler*>(ruler), static_cast<TWPCustomRuler*>(vertical)})
    r->Model().OnChanged = [richText](TWPRulerChange) { emit richText->Changed(); };
  if (showRuler != nullptr) {
    ruler->setVisible(showRuler->isChecked());
    QObject::connect(showRuler, &QAction::toggled, ruler, &QWidget::setVisible);
  }
  return area;
}

}  // namespace zant
