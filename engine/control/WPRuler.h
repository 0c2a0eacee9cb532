// The rulers: TWPRuler above the editor shows and changes the page margins, the cursor paragraph's indents
// and tab stops and a table's columns; TWPVertRuler at its left the top and bottom margins. Both are thin
// windows over TWPRulerModel; positions map to twips through the attached editor's page and zoom.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "WPRulerModel.h"

class QFrame;

namespace zant {

class TWPRichText;

class TWPCustomRuler : public QWidget {
  Q_OBJECT
 public:
  explicit TWPCustomRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

  TWPRulerModel& Model() { return m_model; }
  // Follows the editor's cursor, page setup, zoom and scrolling.
  void Attach(TWPRichText* editor);
  TWPRichText* Editor() const { return m_editor; }
  // Rebuilds the markers and the mapping from the editor, and repaints.
  void UpdateFromEditor();
  // The page's edge in ruler pixels and the pixels per twip; set by UpdateFromEditor, or by a caller.
  void SetMapping(double originPixels, double pixelsPerTwip);
  double ToPixels(int twips) const { return m_origin + twips * m_scale; }
  int ToTwips(double pixels) const;

  QColor ColorPaper = Qt::white;
  QColor ColorMargin;
  QColor ColorBack;
  QColor ColorLines = Qt::black;
  QColor ColorBorder;
  bool PageMarginsReadOnly = false;
  bool ReadOnly = false;

 signals:
  // A double click on the ruler; the presses of the next moments are ignored.
  void DoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Presses that belong to a double click just made are not clicks of their own.
  bool InDoubleClickGuard() const;
  void DrawScale(class QPainter& painter, int from, int to, int position);
  void ShowGuide(double pixels);
  void HideGuide();
  Qt::Orientation m_orientation;
  TWPRulerModel m_model;
  QPointer<TWPRichText> m_editor;
  double m_origin = 0;
  double m_scale = 96.0 / 1440;
  QFrame* m_guide = nullptr;
  QElapsedTimer m_sinceDrag;
  QElapsedTimer m_sinceDoubleClick;
};

class TWPRuler : public TWPCustomRuler {
  Q_OBJECT
 public:
  explicit TWPRuler(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(400, 26); }
  // The tab selector's box at the ruler's left end.
  QRect TabSelectorRect() const { return QRect(2, 3, 18, height() - 6); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int MarkerAt(const QPoint& point) const;
  int MarginGripAt(const QPoint& point) const;  // 4 left, 5 right, -1 none
  int m_marginDrag = -1;
  bool m_pressed = false;
};

class TWPVertRuler : public TWPCustomRuler {
  Q_OBJECT
 public:
  explicit TWPVertRuler(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(26, 400); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int m_marginDrag = -1;
};

}  // namespace zant
