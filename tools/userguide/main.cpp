// Makes the user guide: reads a Markdown file (with its pictures beside it) and writes a PDF with
// real text, headings, pictures scaled to the page and page numbers. Runs without a display.
//
// Usage: hollowmere-userguide IN.md OUT.pdf [--footer TEXT]

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kResolution = 300;  // dots per inch of the PDF's coordinates

void fail(const QString& why) {
  std::fprintf(stderr, "hollowmere-userguide: %s\n", qPrintable(why));
}

// Loads every picture the text names and scales it to the width of the text column, keeping its
// proportions (smaller only where it would be taller than the given size), so that a window's
// texts read on paper as on screen; a picture that cannot be read stops the build rather than
// leave a hole in the guide.
bool placePictures(QTextDocument& doc, const QDir& base, const QSizeF& maxSize) {
  struct Picture {
    int position, length;
    QTextImageFormat format;
  };
  // Collected first and changed afterwards: changing a format while walking the fragments would
  // walk a document that moves under the walk.
  QList<Picture> pictures;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
        pictures.append(
            {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
      }
    }
  }
  for (Picture& picture : pictures) {
    const QString name = picture.format.name();
    const QImage image(base.filePath(name));
    if (image.isNull()) {
      fail(QStringLiteral("cannot read the picture %1").arg(base.filePath(name)));
      return false;
    }
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    const qreal scale =
        std::min(maxSize.width() / image.width(), maxSize.height() / image.height());
    const qreal width = image.width() * scale;
    picture.format.setWidth(width);
    picture.format.setHeight(width * image.height() / image.width());
    QTextCursor cursor(&doc);
    cursor.setPosition(picture.position);
    cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(picture.format);
  }
  return true;
}

// A stretch of the laid-out document that a page break must not cut: a line of text (a picture
// is a line too) or a row of a table. A heading, a short table and the line that introduces a
// table also want what follows them on the same page.
struct Piece {
  qreal top = 0, bottom = 0;
  qreal keepUntil = 0;  // where what must stay on its page with it ends
  bool heading = false;
  QTextBlock block;  // a line: its paragraph, and whether an earlier line of it comes before
  bool continues = false;
  qreal textBottom = 0;  // a table row: where the text of its cells ends
};

// Where a page begins in document coordinates, and the paragraph that runs on from the page
// before, if any.
struct PageStart {
  qreal top = 0;
  QTextBlock carried;
};

// The lines of one block, in document coordinates.
void addLines(QTextDocument& doc, const QTextBlock& block, QList<Piece>& pieces) {
  const QTextLayout* layout = block.layout();
  if (layout == nullptr || layout->lineCount() == 0) return;
  const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
  const bool heading = block.blockFormat().headingLevel() > 0;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QRectF line = layout->lineAt(i).rect();
    pieces.append({rect.top() + line.top(), rect.top() + line.bottom(), rect.top() + line.bottom(),
                   heading, block, i > 0});
  }
}

// A table row runs from the top of its highest cell's text to the bottom of its lowest, with the
// cell's padding and margins around. Two rows meet halfway between the text of the one and the
// text of the next, where the line between them is drawn.
void addRows(QTextDocument& doc, QTextTable* table, QList<Piece>& pieces) {
  const qreal padding = table->format().cellPadding() + table->format().border();
  const qsizetype first = pieces.size();
  for (int row = 0; row < table->rows(); ++row) {
    qreal top = 0, bottom = 0, topMargin = 0, bottomMargin = 0;
    bool any = false;
    for (int column = 0; column < table->columns(); ++column) {
      const QTextTableCell cell = table->cellAt(row, column);
      if (!cell.isValid()) continue;
      for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid();
           block = block.next()) {
        const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
        top = any ? std::min(top, rect.top()) : rect.top();
        bottom = any ? std::max(bottom, rect.bottom()) : rect.bottom();
        topMargin = std::max(topMargin, block.blockFormat().topMargin());
        bottomMargin = std::max(bottomMargin, block.blockFormat().bottomMargin());
        any = true;
        if (block.position() + block.length() > cell.lastPosition()) break;
      }
    }
    if (!any) continue;
    if (pieces.size() > first) {
      Piece& previous = pieces.last();
      const qreal between = (previous.textBottom + top) / 2;
      previous.bottom = previous.keepUntil = between;
      pieces.append({between, bottom + bottomMargin + padding, 0, false, {}, false, bottom});
    } else {
      pieces.append({top - topMargin - padding, bottom + bottomMargin + padding, 0, false, {},
                     false, bottom});
    }
    pieces.last().keepUntil = pieces.last().bottom;
  }
}

void collectPieces(QTextDocument& doc, QTextFrame* frame, QList<Piece>& pieces) {
  for (auto it = frame->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* child = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) {
        addRows(doc, table, pieces);
      } else {
        collectPieces(doc, child, pieces);
      }
    } else {
      addLines(doc, it.currentBlock(), pieces);
    }
  }
}

// Where the pages begin, in document coordinates. A page ends before the first line or table row
// that would cross its bottom, so that nothing is cut and nothing is drawn on two pages. A heading
// starts the next page when it would end a page without the first line after it, when it is in
// the last fifth of a page, or when its table would be cut though the two fit on one page.
QList<PageStart> pageBreaks(QTextDocument& doc, qreal pageHeight) {
  doc.documentLayout()->documentSize();  // lays the whole document out; it is otherwise done lazily
  QList<Piece> pieces;
  collectPieces(doc, doc.rootFrame(), pieces);
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.top < b.top; });
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    Piece& piece = pieces[i];
    if (!piece.heading || i + 1 >= pieces.size()) continue;
    // The heading's own lines stay together with the first thing after them.
    qsizetype next = i + 1;
    while (next < pieces.size() && pieces[next].heading) ++next;
    qreal until = pieces[std::min(next, pieces.size() - 1)].bottom;
    until = std::max(until, piece.top + pageHeight * 0.2);
    piece.keepUntil = std::min(until, piece.top + pageHeight);
  }
  // A table of less than half a page is never cut, and stays with the line (or heading) just
  // above it when the two fit on a page.
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (table == nullptr) continue;
    const QRectF rect = doc.documentLayout()->frameBoundingRect(table);
    qsizetype above = -1;  // the last line above the table
    for (qsizetype i = 0; i < pieces.size() && pieces[i].bottom <= rect.top() + 1; ++i) above = i;
    if (rect.height() < pageHeight / 2) {
      for (Piece& row : pieces) {
        if (row.top >= rect.top() - 1 && row.bottom <= rect.bottom() + 1) {
          row.keepUntil = rect.bottom();
        }
      }
    }
    if (above < 0) continue;
    qsizetype first = above;
    while (first > 0 && pieces[above].heading && pieces[first - 1].heading) --first;
    if (rect.bottom() - pieces[first].top < pageHeight) {
      pieces[first].keepUntil = std::max(pieces[first].keepUntil, rect.bottom());
    }
  }

  QList<PageStart> breaks{{}};
  constexpr qreal slack = 0.01;
  qsizetype i = 0;
  while (i < pieces.size()) {
    const qreal limit = breaks.last().top + pageHeight;
    qsizetype j = i;
    while (j < pieces.size() && pieces[j].bottom <= limit + slack) ++j;
    if (j == pieces.size()) break;
    qsizetype k = j;
    for (qsizetype m = i + 1; m < j; ++m) {
      if (pieces[m].keepUntil > limit + slack) {
        k = m;
        break;
      }
    }
    if (k == i) k = i + 1;  // taller than a page: it is cut, as it could not be otherwise
    if (k >= pieces.size()) break;
    breaks.append({std::max(pieces[k].top, breaks.last().top + 1),
                   pieces[k].continues ? pieces[k].block : QTextBlock()});
    i = k;
  }
  return breaks;
}

}  // namespace

int main(int argc, char** argv) {
  // A build machine has no display; the offscreen platform still has fonts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  QString footer = QStringLiteral("Hollowmere User Guide");
  const int footerAt = static_cast<int>(args.indexOf(QStringLiteral("--footer")));
  if (footerAt >= 0 && footerAt + 1 < args.size()) {
    footer = args.at(footerAt + 1);
    args.remove(footerAt, 2);
  }
  if (args.size() != 2) {
    fail(QStringLiteral("usage: hollowmere-userguide IN.md OUT.pdf [--footer TEXT]"));
    return 2;
  }
  const QString in = args.at(0);
  const QString out = args.at(1);

  QFile source(in);
  if (!source.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("cannot read %1: %2").arg(in, source.errorString()));
    return 1;
  }
  const QString markdown = QString::fromUtf8(source.readAll());

  // Written whole or not at all: a failed run leaves the old guide (or none).
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly)) {
    fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    return 1;
  }
  QPdfWriter writer(&file);
  writer.setResolution(kResolution);
  writer.setPageSize(QPageSize(QPageSize::Letter));
  writer.setPageMargins(QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter);
  writer.setTitle(footer);
  writer.setCreator(QStringLiteral("Hollowmere"));

  const QRect paint = writer.pageLayout().paintRectPixels(kResolution);
  const qreal footerHeight = kResolution * 0.35;
  const QSizeF page(paint.width(), paint.height() - footerHeight);

  // The pictures get their sizes before the first layout: changing them in a laid-out paged
  // document leaves blocks laid out with no height.
  QTextDocument doc;
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPointSizeF(10);
  doc.setDefaultFont(body);
  doc.setDocumentMargin(0);
  doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  // Picture sizes are in screen pixels; the layout scales them to the writer's resolution.
  const qreal pixelsPerDot = qreal(QImage(1, 1, QImage::Format_RGB32).logicalDpiX()) / kResolution;
  // A text column wide, so that the texts of a window or a printed page read on paper; only a
  // picture that would then be taller than a page is made smaller, to fit one page.
  const QSizeF maxPicture(page.width() * pixelsPerDot, page.height() * pixelsPerDot * 0.9);
  if (!placePictures(doc, QFileInfo(in).absoluteDir(), maxPicture)) return 1;
  // Tables get room around the text of their cells (in the writer's dots).
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
      QTextTableFormat format = table->format();
      format.setCellPadding(kResolution / 60.0);
      format.setBorderCollapse(true);
      table->setFormat(format);
    }
  }
  doc.documentLayout()->setPaintDevice(&writer);
  // One long column; the pages are cut from it between lines and table rows.
  doc.setTextWidth(page.width());
  const QList<PageStart> breaks = pageBreaks(doc, page.height());
  const auto pages = breaks.size();
  QPainter painter;
  if (!painter.begin(&writer)) {
    fail(QStringLiteral("cannot start the PDF %1").arg(out));
    return 1;
  }
  QFont small = body;
  small.setPointSizeF(8);
  const qreal end = doc.documentLayout()->documentSize().height();
  for (qsizetype i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    painter.save();
    const qreal top = breaks.at(i).top;
    const qreal bottom = i + 1 < pages ? breaks.at(i + 1).top : std::max(end, top + 1);
    const QRectF clip(0, top, page.width(), bottom - top);
    painter.translate(0, -top);
    // A little over the page's edges, so that the line between two table rows that a break falls
    // on closes the one and opens the other.
    painter.setClipRect(clip.adjusted(0, -2, 0, 2));
    painter.setPen(Qt::black);
    // The layout draws every line that touches its clip, and one line above it, so its clip stays
    // a little inside the page's, and a paragraph that runs on from the page before is left to
    // us: we draw its lines that belong here, and the layout starts below it.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip.adjusted(0, 0.5, 0, -0.5);
    if (const QTextBlock carried = breaks.at(i).carried; carried.isValid()) {
      const QRectF rect = doc.documentLayout()->blockBoundingRect(carried);
      const QTextLayout* layout = carried.layout();
      for (int line = 0; line < layout->lineCount(); ++line) {
        const QTextLine text = layout->lineAt(line);
        const qreal y = rect.top() + text.y();
        if (y >= top - 0.01 && y + text.height() <= bottom + 0.01) {
          text.draw(&painter, rect.topLeft());
        }
      }
      context.clip.setTop(std::max(context.clip.top(), rect.bottom() + 0.5));
    }
    context.palette.setColor(QPalette::Text, Qt::black);
    // A paragraph longer than the page fills it alone; an empty clip would mean "draw everything".
    if (context.clip.height() > 0) doc.documentLayout()->draw(&painter, context);
    painter.restore();

    painter.setFont(small);
    painter.setPen(Qt::darkGray);
    const QRectF foot(0, paint.height() - footerHeight * 0.7, paint.width(), footerHeight * 0.7);
    painter.drawLine(QPointF(0, foot.top()), QPointF(paint.width(), foot.top()));
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, footer);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
  }
  if (!painter.end() || !file.commit()) {
    fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    return 1;
  }
  return 0;
}
