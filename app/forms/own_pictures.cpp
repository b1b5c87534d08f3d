/*
 * Paint draws each picture in 48-unit canvas coordinates with a few shape helpers (folders, page,
 * plus, arrow, box, exit, view), each setting its own pen and brush. DrawOwnPicture maps that
 * canvas into a transparent pixmap of any size. OwnPictureIcon draws the picture at six sizes and
 * makes the hot, pressed and disabled forms by recolouring each pixel of the normal pixmap.
 */
#include "app/forms/own_pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace velmor::forms {

namespace {

// Every picture is drawn on a 48 x 48 canvas and scaled to the size asked for.
constexpr qreal kCanvas = 48.0;

const QColor kFolderFill(0xF2, 0xC1, 0x4E);
const QColor kFolderBack(0xD9, 0xA4, 0x34);
const QColor kFolderLine(0x9C, 0x6F, 0x16);
const QColor kPageFill(0xFD, 0xFD, 0xFB);
const QColor kPageLine(0x6B, 0x73, 0x80);
const QColor kBoxFill(0xC9, 0x95, 0x55);
const QColor kBoxLine(0x7A, 0x52, 0x25);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kGreenLine(0x1C, 0x6B, 0x33);
const QColor kBlue(0x2F, 0x6F, 0xD0);
const QColor kBlueLine(0x1D, 0x47, 0x8A);
const QColor kRed(0xD3, 0x3B, 0x32);
const QColor kRedLine(0x8E, 0x1F, 0x19);

// Round joins and caps keep outlines free of sharp spikes; the width is in canvas units and scales
// with the drawing.
QPen Line(const QColor& color, qreal width = 1.6) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// The folder and page helpers place every point as a fraction of r, so one shape fits whatever
// rectangle Paint gives it.
void DrawClosedFolder(QPainter& p, const QRectF& r) {
  // The tab and the back, then the front.
  QPainterPath back;
  back.moveTo(r.left(), r.top() + r.height() * 0.12);
  back.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.12);
  back.lineTo(r.left() + r.width() * 0.46, r.top() + r.height() * 0.24);
  back.lineTo(r.right(), r.top() + r.height() * 0.24);
  back.lineTo(r.right(), r.bottom());
  back.lineTo(r.left(), r.bottom());
  back.closeSubpath();
  p.setPen(Line(kFolderLine));
  p.setBrush(kFolderBack);
  p.drawPath(back);
  p.setBrush(kFolderFill);
  // The front covers the lower 66% of r, from 34% down, so the back shows only as the tab and a
  // band above the front.
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.34, r.width(), r.height() * 0.66), 2, 2);
}

void DrawOpenFolder(QPainter& p, const QRectF& r) {
  // This path is never closed: the fill closes it implicitly, while the pen strokes only the drawn
  // edges, and its last point at 40% meets the front's top edge.
  QPainterPath back;
  back.moveTo(r.left(), r.bottom());
  back.lineTo(r.left(), r.top() + r.height() * 0.12);
  back.lineTo(r.left() + r.width() * 0.36, r.top() + r.height() * 0.12);
  back.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.24);
  back.lineTo(r.right() - r.width() * 0.08, r.top() + r.height() * 0.24);
  back.lineTo(r.right() - r.width() * 0.08, r.top() + r.height() * 0.40);
  p.setPen(Line(kFolderLine));
  p.setBrush(kFolderBack);
  p.drawPath(back);
  // The front leans open.
  QPainterPath front;
  front.moveTo(r.left(), r.bottom());
  // The top edge runs from 16% across to the right edge, the bottom edge from the left edge to 16%
  // short of the right, so the front is a parallelogram slanting to the right.
  front.lineTo(r.left() + r.width() * 0.16, r.top() + r.height() * 0.40);
  front.lineTo(r.right(), r.top() + r.height() * 0.40);
  front.lineTo(r.right() - r.width() * 0.16, r.bottom());
  front.closeSubpath();
  p.setBrush(kFolderFill);
  p.drawPath(front);
}

void DrawPage(QPainter& p, const QRectF& r, bool withLines) {
  // The fold is 32% of the width on both axes, so the cut corner stays a right isosceles triangle
  // on a page taller than it is wide.
  const qreal fold = r.width() * 0.32;
  QPainterPath page;
  page.moveTo(r.left(), r.top());
  page.lineTo(r.right() - fold, r.top());
  page.lineTo(r.right(), r.top() + fold);
  page.lineTo(r.right(), r.bottom());
  page.lineTo(r.left(), r.bottom());
  page.closeSubpath();
  p.setPen(Line(kPageLine));
  p.setBrush(kPageFill);
  p.drawPath(page);
  // The corner is drawn over the page's cut and left open, so the pen adds only the two inner fold
  // edges; its third side lies on the page's diagonal edge.
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  p.setBrush(QColor(0xDD, 0xE1, 0xE6));
  p.drawPath(corner);
  if (!withLines) return;
  p.setPen(Line(QColor(0xA9, 0xB0, 0xBA), 1.4));
  for (int i = 0; i < 4; ++i) {
    // Lines start 5 units below the fold, 5 apart, and stop 3 units above the bottom; for the
    // new-archive page (top 3, width 28, fold 8.96) they fall at about 16.96, 21.96, 26.96 and
    // 31.96, all above 38, so all four are drawn.
    const qreal y = r.top() + fold + 5 + i * 5.0;
    if (y > r.bottom() - 3) break;
    p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
  }
}

// Two bars, each size long and 34% of size thick, overlap at the centre; winding fill and
// simplified() merge them into one outline so the pen does not stroke the overlap inside the
// cross.
void DrawPlus(QPainter& p, const QPointF& centre, qreal size, const QColor& fill, const QColor& line) {
  const qreal arm = size / 2;
  const qreal bar = size * 0.34;
  QPainterPath plus;
  plus.addRect(QRectF(centre.x() - arm, centre.y() - bar / 2, size, bar));
  plus.addRect(QRectF(centre.x() - bar / 2, centre.y() - arm, bar, size));
  plus.setFillRule(Qt::WindingFill);
  p.setPen(Line(line, 1.4));
  p.setBrush(fill);
  p.drawPath(plus.simplified());
}

// An arrow along a direction: from tail to head, with a filled head.
void DrawArrow(QPainter& p, const QPointF& tail, const QPointF& head, qreal width, const QColor& fill,
               const QColor& line) {
  // d is the unit direction from tail to head and n its perpendicular; the shaft is width wide,
  // the head twice width across and 1.3 times width long, its tip on head. The back arrow (width
  // 12) thus gets a 12-unit shaft and a 24-unit head 15.6 long.
  const QLineF axis(tail, head);
  const qreal headLength = width * 1.3;
  QLineF unit = axis.unitVector();
  const QPointF d(unit.dx(), unit.dy());
  const QPointF n(-d.y(), d.x());
  const QPointF neck = head - d * headLength;
  QPainterPath arrow;
  arrow.moveTo(tail + n * (width / 2));
  arrow.lineTo(neck + n * (width / 2));
  arrow.lineTo(neck + n * width);
  arrow.lineTo(head);
  arrow.lineTo(neck - n * width);
  arrow.lineTo(neck - n * (width / 2));
  arrow.lineTo(tail - n * (width / 2));
  arrow.closeSubpath();
  p.setPen(Line(line, 1.4));
  p.setBrush(fill);
  p.drawPath(arrow);
}

void DrawBox(QPainter& p, const QRectF& r) {
  p.setPen(Line(kBoxLine));
  p.setBrush(kBoxFill);
  p.drawRect(r);
  // The lid and a strap.
  p.setBrush(kBoxFill.lighter(112));
  // The lid overhangs the body by 2 units on each side and covers its top 28%; the strap runs from
  // under the lid to the bottom at the centre.
  p.drawRect(QRectF(r.left() - 2, r.top(), r.width() + 4, r.height() * 0.28));
  p.setPen(Line(kBoxLine, 1.2));
  p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.28), QPointF(r.center().x(), r.bottom()));
}

void DrawExit(QPainter& p) {
  // A door frame with an arrow leaving it.
  p.setPen(Line(QColor(0x55, 0x5B, 0x66), 1.6));
  p.setBrush(QColor(0xE9, 0xEC, 0xEF));
  // The exit picture uses absolute canvas coordinates: the door hangs on the frame's left side,
  // and its free edge at x 22 runs down to 45, past the frame's bottom at 42; the arrow starts at
  // x 24, just beyond that edge.
  p.drawRect(QRectF(8, 6, 22, 36));
  p.setBrush(kRed);
  p.setPen(Line(kRedLine));
  QPainterPath door;
  door.moveTo(8, 6);
  door.lineTo(22, 11);
  door.lineTo(22, 45);
  door.lineTo(8, 42);
  door.closeSubpath();
  p.drawPath(door);
  DrawArrow(p, QPointF(24, 24), QPointF(44, 24), 7, kGreen, kGreenLine);
}

void DrawView(QPainter& p) {
  for (int i = 0; i < 4; ++i) {
    // Rows start at y 8 and are 9.5 apart, so the squares begin at 8, 17.5, 27 and 36.5, the last
    // ending at 43.5 inside the canvas.
    const qreal y = 8 + i * 9.5;
    p.setPen(Line(kBlueLine, 1.2));
    p.setBrush(kBlue);
    p.drawRect(QRectF(5, y, 7, 7));
    p.setPen(Line(kPageLine, 2.2));
    p.drawLine(QPointF(16, y + 3.5), QPointF(43, y + 3.5));
  }
}

// The switch has no default case, so a value outside the enum draws nothing and leaves the pixmap
// transparent.
void Paint(QPainter& p, TOwnPicture picture) {
  switch (picture) {
    case TOwnPicture::Extract:
      DrawBox(p, QRectF(8, 24, 32, 20));
      DrawArrow(p, QPointF(24, 3), QPointF(24, 27), 8, kGreen, kGreenLine);
      break;
    case TOwnPicture::NewArchive:
      DrawPage(p, QRectF(8, 3, 28, 38), true);
      DrawPlus(p, QPointF(35, 35), 18, kGreen, kGreenLine);
      break;
    case TOwnPicture::Open:
      DrawOpenFolder(p, QRectF(3, 14, 42, 30));
      DrawArrow(p, QPointF(30, 20), QPointF(30, 2), 7, kBlue, kBlueLine);
      break;
    case TOwnPicture::Add:
      DrawPlus(p, QPointF(24, 24), 36, kGreen, kGreenLine);
      break;
    case TOwnPicture::Folder:
      DrawClosedFolder(p, QRectF(3, 7, 42, 35));
      break;
    case TOwnPicture::FolderOpen:
      DrawOpenFolder(p, QRectF(3, 7, 42, 35));
      break;
    case TOwnPicture::View:
      DrawView(p);
      break;
    case TOwnPicture::Exit:
      DrawExit(p);
      break;
    case TOwnPicture::Back:
      DrawArrow(p, QPointF(42, 24), QPointF(6, 24), 12, kBlue, kBlueLine);
      break;
    case TOwnPicture::File:
      DrawPage(p, QRectF(9, 3, 30, 42), true);
      break;
  }
}

QPixmap Recoloured(const QPixmap& source, QIcon::Mode mode) {
  // The pixmap is converted to non-premultiplied ARGB32 so each pixel can be read and written as a
  // plain QRgb; fully transparent pixels are left as they are.
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = line[x];
      const int a = qAlpha(c);
      if (a == 0) continue;
      QColor colour = QColor::fromRgba(c);
      // Hot lightens by 15%, pressed darkens by 15%, and disabled turns grey by qGray.
      if (mode == QIcon::Active) {
        colour = colour.lighter(115);
      } else if (mode == QIcon::Selected) {
        colour = colour.darker(115);
      } else if (mode == QIcon::Disabled) {
        const int grey = qGray(c);
        colour = QColor(grey, grey, grey, a / 2);
      }
      // Each mode ends with the alpha set explicitly: unchanged for hot and pressed, halved for
      // disabled, so 200 becomes 100.
      colour.setAlpha(mode == QIcon::Disabled ? a / 2 : a);
      line[x] = colour.rgba();
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace

QPixmap DrawOwnPicture(TOwnPicture picture, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Keep the drawing square and centred inside a size that is not.
  const qreal side = std::min(size.width(), size.height());
  painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
  painter.scale(side / kCanvas, side / kCanvas);
  Paint(painter, picture);
  return pixmap;
}

QIcon OwnPictureIcon(TOwnPicture picture) {
  QIcon icon;
  // Each size is painted at its own resolution instead of being scaled from one pixmap; the icon
  // then picks among these pixmaps by the size requested.
  for (const int side : {16, 22, 24, 32, 48, 64}) {
    const QPixmap normal = DrawOwnPicture(picture, QSize(side, side));
    icon.addPixmap(normal, QIcon::Normal);
    for (const QIcon::Mode mode : {QIcon::Active, QIcon::Selected, QIcon::Disabled}) {
      // Each state pixmap is recoloured from the normal pixmap of the same size.
      icon.addPixmap(Recoloured(normal, mode), mode);
    }
  }
  return icon;
}

}  // namespace velmor::forms
