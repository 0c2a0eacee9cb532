// Draws the program's own toolbar pictures and its application icon as PNG files. The pictures are committed;
// run this (target zant-make-icons) only to change them: zant-make-icons OUTPUT_FOLDER
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// Every picture is drawn in units of a 32 by 32 grid, and Paint scales that grid to the real size.
// At 16 pixels a pen 2 units wide comes out 1 pixel wide, at 256 pixels it comes out 16.
constexpr int kSize = 32;
const QColor kInk(40, 44, 52);
const QColor kBlue(38, 110, 196);
const QColor kRed(200, 48, 48);
const QColor kGreen(40, 150, 70);
const QColor kYellow(236, 186, 56);
const QColor kPaper(252, 252, 250);

using TDraw = std::function<void(QPainter&)>;

// The outline cuts the top right corner by 6 units, so r must be larger than 6 both ways. The
// default r covers x 7 to 25 and y 3 to 29.
void Sheet(QPainter& p, QRectF r = QRectF(7, 3, 18, 26)) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 6, r.top());
  path.lineTo(r.right(), r.top() + 6);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawPath(path);
  // These two strokes are the inner edges of the folded corner; the slanted edge already belongs
  // to the path.
  p.drawLine(QPointF(r.right() - 6, r.top()), QPointF(r.right() - 6, r.top() + 6));
  p.drawLine(QPointF(r.right() - 6, r.top() + 6), QPointF(r.right(), r.top() + 6));
}

// The first line lies at y and the last at y + (count - 1) * step, so y 8, count 5 and step 4 give
// lines at 8, 12, 16, 20 and 24.
void TextLines(QPainter& p, double x, double y, double width, int count, double step = 4) {
  p.setPen(QPen(QColor(120, 124, 132), 1.6));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(x, y + i * step), QPointF(x + width, y + i * step));
}

// The text is centred in r, so callers place a letter by moving the box. pixelSize is in grid
// units because the painter is scaled: 22 becomes 176 pixels in a 256 pixel picture. Where DejaVu
// Sans is not installed, Qt substitutes another font and the pictures come out different.
void Glyph(QPainter& p, const QString& text, QColor color, int pixelSize, QRectF r = QRectF(0, 0, kSize, kSize),
           bool bold = true, bool italic = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  p.setFont(font);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

// Covers the lower right corner of what is already there, so it has to be called after the main
// picture. The text box starts one unit above the disc, which lifts the sign slightly.
void Badge(QPainter& p, const QString& text, QColor color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(17, 17, 14, 14));
  Glyph(p, text, Qt::white, 12, QRectF(17, 16, 14, 14));
}

void Magnifier(QPainter& p, QPointF centre, double radius) {
  p.setBrush(QColor(210, 230, 250));
  p.setPen(QPen(kInk, 2.2));
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.6, radius * 1.6));
}

void Floppy(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
  p.setBrush(kPaper);
  p.drawRect(QRectF(9, 5, 14, 8));
  p.setBrush(QColor(200, 204, 210));
  p.drawRect(QRectF(9, 18, 14, 9));
}

// Both loops start at 1 because the frame is already drawn, so one row and one column leave a bare
// rectangle. Three rows in a height of 18 from top 3 put lines at 9 and 15.
void Grid(QPainter& p, QRectF r, int rows, int columns) {
  p.setPen(QPen(kInk, 1.3));
  p.setBrush(kPaper);
  p.drawRect(r);
  for (int i = 1; i < rows; ++i) p.drawLine(QPointF(r.left(), r.top() + i * r.height() / rows), QPointF(r.right(), r.top() + i * r.height() / rows));
  for (int i = 1; i < columns; ++i) p.drawLine(QPointF(r.left() + i * r.width() / columns, r.top()), QPointF(r.left() + i * r.width() / columns, r.bottom()));
}

// Lines of a paragraph aligned one way: 0 left, 1 centre, 2 right, 3 justified.
void Aligned(QPainter& p, int how) {
  p.setPen(QPen(kInk, 2.2));
  const double widths[5] = {22, 14, 22, 16, 22};
  for (int i = 0; i < 5; ++i) {
    const double w = how == 3 ? 22 : widths[i];
    const double x = how == 0 || how == 3 ? 5 : how == 1 ? 16 - w / 2 : 27 - w;
    p.drawLine(QPointF(x, 7 + i * 4.5), QPointF(x + w, 7 + i * 4.5));
  }
}

// A frame of dotted sides with the given sides solid (bits: 1 bottom, 2 left, 4 right, 8 top).
void Border(QPainter& p, int solid) {
  const QRectF r(6, 6, 20, 20);
  // The order of the sides must match the bits, since side i is solid when bit 1 << i is set. For
  // solid 4 only i = 2 matches, the right side.
  const QLineF sides[4] = {{r.bottomLeft(), r.bottomRight()}, {r.topLeft(), r.bottomLeft()},
                           {r.topRight(), r.bottomRight()}, {r.topLeft(), r.topRight()}};
  for (int i = 0; i < 4; ++i) {
    const bool on = solid & (1 << i);
    p.setPen(on ? QPen(kBlue, 3) : QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.drawLine(sides[i]);
  }
  // The cross in the middle stays dotted whatever sides are solid.
  p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
  p.drawLine(QPointF(16, 6), QPointF(16, 26));
  p.drawLine(QPointF(6, 16), QPointF(26, 16));
}

void Calendar(QPainter& p, const QString& day) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(4, 5, 24, 23), 2, 2);
  p.setBrush(kRed);
  p.drawRect(QRectF(4, 5, 24, 6));
  // The day is centred in the area under the red strip, y 11 to 28, not in the whole leaf.
  Glyph(p, day, kInk, 12, QRectF(4, 11, 24, 17));
}

// The hands are fractions of r, so the same drawing serves the large clock and the small one laid
// over the calendar.
void Clock(QPainter& p, QPointF c, double r) {
  p.setPen(QPen(kInk, 1.8));
  p.setBrush(kPaper);
  p.drawEllipse(c, r, r);
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(0, -r * 0.7));
  p.drawLine(c, c + QPointF(r * 0.5, r * 0.2));
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor color) {
  p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // The line runs from the tip back to the tail because setLength and setAngle keep the first
  // point fixed, so both head strokes start at the tip. For an arrow from 3,16 to 11,16 the angle
  // is 180, and the strokes leave 11,16 at 215 and 145 degrees, 6 units long.
  const QLineF line(to, from);
  QLineF a = line;
  a.setLength(6);
  a.setAngle(line.angle() + 35);
  QLineF b = line;
  b.setLength(6);
  b.setAngle(line.angle() - 35);
  p.drawLine(a);
  p.drawLine(b);
}

// Each key becomes a file name in the actions folder, so changing a key renames the picture.
// Assigning the same key twice would keep only the later drawing.
std::map<QString, TDraw> Pictures() {
  std::map<QString, TDraw> m;
  m["mNovy"] = [](QPainter& p) { Sheet(p); Badge(p, "+", kGreen); };
  m["mOtevrit"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    // The darker back goes first, then the lighter slanted front over it.
    p.setBrush(kYellow.darker(115));
    p.drawRect(QRectF(3, 8, 24, 18));
    p.setBrush(kYellow);
    QPolygonF flap({QPointF(7, 13), QPointF(30, 13), QPointF(26, 26), QPointF(3, 26)});
    p.drawPolygon(flap);
  };
  m["mUlozit"] = [](QPainter& p) { Floppy(p); };
  // The sign is a non-ASCII literal that QString reads as UTF-8, so this source must stay saved in
  // UTF-8.
  m["mUlozitJako"] = [](QPainter& p) { Floppy(p); Badge(p, "…", kGreen); };
  m["mTisk"] = [](QPainter& p) {
    // The order gives the depth: the body hides the lower edge of the upper sheet, and the lower
    // sheet lies over the body.
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(170, 176, 186));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 19, 14, 10));
    TextLines(p, 11, 23, 10, 2, 3);
  };
  m["Nhledpedtiskem1"] = [](QPainter& p) { Sheet(p, QRectF(4, 3, 18, 24)); TextLines(p, 7, 12, 11, 3); Magnifier(p, QPointF(19, 18), 6); };
  m["mPravopis"] = [](QPainter& p) {
    Glyph(p, "abc", kInk, 12, QRectF(0, 2, 32, 14));
    p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 21), QPointF(14, 27));
    p.drawLine(QPointF(14, 27), QPointF(26, 15));
  };
  m["avlozit"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(176, 130, 80));
    p.drawRoundedRect(QRectF(5, 5, 20, 24), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(10, 3, 10, 5));
    Sheet(p, QRectF(13, 11, 15, 18));
  };
  // The second sheet is filled, so it hides the part of the first one that it overlaps.
  m["akopirovat"] = [](QPainter& p) { Sheet(p, QRectF(4, 3, 15, 20)); Sheet(p, QRectF(12, 9, 15, 20)); };
  m["avyjmout"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 2.2));
    p.drawLine(QPointF(10, 4), QPointF(20, 20));
    p.drawLine(QPointF(22, 4), QPointF(12, 20));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 2.4));
    p.drawEllipse(QPointF(10, 24), 4.5, 4.5);
    p.drawEllipse(QPointF(22, 24), 4.5, 4.5);
  };
  m["azpet"] = [](QPainter& p) {
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and counter-clockwise.
    // This arc starts at the top and runs 200 degrees clockwise, and the arrow below continues
    // from that same top point, 17,8.
    p.drawArc(QRectF(8, 8, 18, 16), 90 * 16, -200 * 16);
    Arrow(p, QPointF(17, 8), QPointF(7, 9), kBlue);
  };
  m["avpred"] = [](QPainter& p) {
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The mirror image of the arc above: a positive span runs counter-clockwise, and the top point
    // is now 15,8.
    p.drawArc(QRectF(6, 8, 18, 16), 90 * 16, 200 * 16);
    Arrow(p, QPointF(15, 8), QPointF(25, 9), kBlue);
  };
  m["ahledat"] = [](QPainter& p) { Magnifier(p, QPointF(13, 13), 8); };
  m["anahradit"] = [](QPainter& p) {
    Glyph(p, "a", kInk, 14, QRectF(1, 1, 14, 16));
    Glyph(p, "b", kBlue, 14, QRectF(17, 15, 14, 16));
    Arrow(p, QPointF(9, 20), QPointF(17, 26), kRed);
  };
  m["mDatum"] = [](QPainter& p) { Calendar(p, "31"); };
  m["mCas"] = [](QPainter& p) { Clock(p, QPointF(16, 16), 12); };
  // The clock comes last, so it covers the lower right corner of the calendar.
  m["mDatumCas"] = [](QPainter& p) { Calendar(p, "31"); Clock(p, QPointF(23, 23), 7.5); };
  m["mHyperLink"] = [](QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 3));
    // The two rings overlap between x 14 and 18; with no brush both outlines stay visible there.
    p.drawRoundedRect(QRectF(3, 11, 15, 10), 5, 5);
    p.drawRoundedRect(QRectF(14, 11, 15, 10), 5, 5);
  };
  m["mObsahTextu"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 8, 26, 17));
    p.drawLine(QPointF(3, 8), QPointF(16, 18));
    p.drawLine(QPointF(29, 8), QPointF(16, 18));
  };
  m["VytvoritTabulku"] = [](QPainter& p) { Grid(p, QRectF(4, 6, 24, 20), 3, 3); };
  m["mLupa"] = [](QPainter& p) {
    Magnifier(p, QPointF(13, 13), 8);
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(9, 13), QPointF(17, 13));
    p.drawLine(QPointF(13, 9), QPointF(13, 17));
  };
  m["mridici"] = [](QPainter& p) { Glyph(p, QString(QChar(0x00B6)), kBlue, 24); };
  m["mZvetsitOdsazeni"] = [](QPainter& p) {
    TextLines(p, 14, 8, 14, 5, 4);
    Arrow(p, QPointF(3, 16), QPointF(11, 16), kBlue);
  };
  m["mZmensitOdsazeni"] = [](QPainter& p) {
    TextLines(p, 14, 8, 14, 5, 4);
    // The same picture as the one before with the ends of the arrow swapped, so it points away
    // from the lines.
    Arrow(p, QPointF(11, 16), QPointF(3, 16), kBlue);
  };
  m["Tucne"] = [](QPainter& p) { Glyph(p, "B", kInk, 22); };
  m["Kurziva"] = [](QPainter& p) { Glyph(p, "I", kInk, 22, QRectF(0, 0, kSize, kSize), true, true); };
  m["Podtrzene"] = [](QPainter& p) {
    // The box is moved up by 2 units to leave room for the line at y 28.
    Glyph(p, "U", kInk, 20, QRectF(0, -2, kSize, kSize));
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(8, 28), QPointF(24, 28));
  };
  m["Preskrtnute"] = [](QPainter& p) {
    Glyph(p, "S", kInk, 22);
    p.setPen(QPen(kRed, 2));
    p.drawLine(QPointF(6, 16), QPointF(26, 16));
  };
  m["HorniIndex"] = [](QPainter& p) { Glyph(p, "x", kInk, 20, QRectF(2, 6, 20, 24)); Glyph(p, "2", kBlue, 12, QRectF(18, 2, 12, 14)); };
  m["DolniIndex"] = [](QPainter& p) { Glyph(p, "x", kInk, 20, QRectF(2, 2, 20, 24)); Glyph(p, "2", kBlue, 12, QRectF(18, 16, 12, 14)); };
  m["Vlevo"] = [](QPainter& p) { Aligned(p, 0); };
  m["Stred"] = [](QPainter& p) { Aligned(p, 1); };
  m["Vpravo"] = [](QPainter& p) { Aligned(p, 2); };
  m["DoBLoku"] = [](QPainter& p) { Aligned(p, 3); };
  m["Orazky"] = [](QPainter& p) {
    for (int i = 0; i < 3; ++i) {
      // The dot is drawn without an outline, so the pen has to be switched off and set again on
      // every pass.
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(7, 8 + i * 8), 2.5, 2.5);
      p.setPen(QPen(kInk, 2.2));
      p.drawLine(QPointF(13, 8 + i * 8), QPointF(28, 8 + i * 8));
    }
  };
  m["cislene"] = [](QPainter& p) {
    for (int i = 0; i < 3; ++i) {
      // The box is 10 high and starts at 3 + i * 8, so its centre, 8 + i * 8, falls on the line
      // beside it.
      Glyph(p, QString::number(i + 1), kBlue, 9, QRectF(2, 3 + i * 8, 9, 10));
      p.setPen(QPen(kInk, 2.2));
      p.drawLine(QPointF(13, 8 + i * 8), QPointF(28, 8 + i * 8));
    }
  };
  m["tbRadkovani"] = [](QPainter& p) {
    TextLines(p, 13, 8, 15, 3, 8);
    // Both arrows start at y 16, the height of the middle line, and point away from each other.
    Arrow(p, QPointF(6, 16), QPointF(6, 4), kBlue);
    Arrow(p, QPointF(6, 16), QPointF(6, 28), kBlue);
  };
  m["cbpismo"] = [](QPainter& p) {
    Glyph(p, "A", kInk, 20, QRectF(0, -3, kSize, kSize));
    p.fillRect(QRectF(5, 24, 22, 5), kRed);
  };
  m["cbbarva"] = [](QPainter& p) {
    p.fillRect(QRectF(4, 6, 24, 16), kYellow);
    Glyph(p, "ab", kInk, 13, QRectF(4, 6, 24, 16));
    p.fillRect(QRectF(4, 24, 24, 5), kYellow);
  };
  m["DolniOznaceni"] = [](QPainter& p) { Border(p, 1); };
  m["LevyOznaceni"] = [](QPainter& p) { Border(p, 2); };
  m["PravyOznaceni"] = [](QPainter& p) { Border(p, 4); };
  m["HorniOznaceni"] = [](QPainter& p) { Border(p, 8); };
  m["ZadneOznaceni"] = [](QPainter& p) { Border(p, 0); };
  // 15 is 1 + 2 + 4 + 8, all four sides solid, while the 0 above leaves the whole frame dotted.
  m["VsechnoOznaceni"] = [](QPainter& p) { Border(p, 15); };
  m["PridatRadek"] = [](QPainter& p) { Grid(p, QRectF(3, 3, 22, 18), 3, 3); Badge(p, "+", kGreen); };
  m["SmazatRadek"] = [](QPainter& p) { Grid(p, QRectF(3, 3, 22, 18), 3, 3); Badge(p, "−", kRed); };
  // The column pictures use a tall grid with two rows and the row pictures a wide one with three;
  // the badge colours differ too.
  m["PridatCloupec"] = [](QPainter& p) { Grid(p, QRectF(3, 3, 18, 22), 2, 3); Badge(p, "+", kBlue); };
  m["SmazatSloupec"] = [](QPainter& p) { Grid(p, QRectF(3, 3, 18, 22), 2, 3); Badge(p, "−", kRed.darker(120)); };
  m["RozdelitRadek"] = [](QPainter& p) {
    // A grid of one row and one column is a single cell, which the dashed line then divides at its
    // middle.
    Grid(p, QRectF(4, 8, 24, 16), 1, 1);
    p.setPen(QPen(kRed, 2, Qt::DashLine));
    p.drawLine(QPointF(16, 4), QPointF(16, 28));
  };
  m["SloucitBunky"] = [](QPainter& p) {
    Grid(p, QRectF(4, 8, 24, 16), 1, 1);
    Arrow(p, QPointF(7, 16), QPointF(15, 16), kGreen);
    Arrow(p, QPointF(25, 16), QPointF(17, 16), kGreen);
  };
  return m;
}

QImage Paint(const TDraw& draw, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so without this fill the background would be garbage
  // instead of transparent.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // From here on the drawing works in grid units. The factor is 0.5 for 16 pixels, 1 for 32 and 8
  // for 256, so larger icons are drawn sharply rather than enlarged from a small image.
  p.scale(size / double(kSize), size / double(kSize));
  draw(p);
  return image;
}

// The program icon: a page with a large "Z" on a blue rounded square.
void ProgramIcon(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  Sheet(p, QRectF(8, 4, 17, 24));
  Glyph(p, "Z", kBlue.darker(130), 17, QRectF(8, 8, 17, 20));
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs the application object, so it comes before any picture. It also removes
  // Qt's own options from argc, so the check below counts only what is left.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: zant-make-icons OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath also creates missing parent folders; if it fails, the first save below fails and ends
  // the program with 1.
  out.mkpath(QStringLiteral("actions"));
  for (const auto& [name, draw] : Pictures()) {
    if (!Paint(draw, kSize).save(out.filePath(QStringLiteral("actions/%1.png").arg(name)))) return 1;
  }
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    // One arg call fills both places, so 16 gives hicolor/16x16/apps, the folder layout of a
    // freedesktop icon theme.
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
    out.mkpath(folder);
    if (!Paint(ProgramIcon, size).save(out.filePath(folder + QStringLiteral("/zant-editor.png")))) return 1;
  }
  return 0;
}
