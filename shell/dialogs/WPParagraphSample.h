// A small drawn sample of three paragraphs; the middle one (on a light background) shows the dialog's
// indents, spacing and alignment.
#pragma once

#include <QWidget>

#include "WPParagraphPropLogic.h"

namespace zant {

class TWPParagraphSample : public QWidget {
 public:
  explicit TWPParagraphSample(QWidget* parent = nullptr);
  void SetValues(const TWPParagraphValues& values);
  QSize sizeHint() const override { return {220, 150}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TWPParagraphValues m_values;
};

}  // namespace zant
