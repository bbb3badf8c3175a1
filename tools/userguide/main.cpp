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
#include <QTextTable>
#include <QUrl>

#include <cmath>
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

// A picture that would be cut by the end of a page, a heading that falls into the last part of a
// page, and a heading whose table would be cut start the next page instead. Each break moves what
// follows, so this runs until nothing moves.
void keepTogether(QTextDocument& doc, qreal pageHeight) {
  for (int pass = 0; pass < 50; ++pass) {
    doc.pageCount();  // lays the whole document out; the layout is otherwise done lazily
    bool moved = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
      QTextBlockFormat format = block.blockFormat();
      if (format.pageBreakPolicy() != QTextFormat::PageBreak_Auto) continue;
      const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
      const qreal top = std::fmod(rect.top(), pageHeight);
      // A heading with a table under it keeps the table with it when the two fit on a page.
      qreal headingExtent = rect.height();
      if (format.headingLevel() > 0 && block.next().isValid()) {
        if (QTextTable* table = QTextCursor(block.next()).currentTable()) {
          headingExtent = doc.documentLayout()->frameBoundingRect(table).bottom() - rect.top();
        }
      }
      const bool heading = format.headingLevel() > 0 &&
                           (top > pageHeight * 0.8 ||
                            (headingExtent < pageHeight && top + headingExtent > pageHeight));
      const bool cutPicture = block.text() == QString(QChar::ObjectReplacementCharacter) &&
                              top + rect.height() > pageHeight && rect.height() < pageHeight;
      if (rect.top() > 0 && (heading || cutPicture)) {
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
        moved = true;
      }
    }
    if (!moved) return;
  }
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
  // A text column wide, and at most two thirds of a page high, so that a tall window leaves room
  // for the text about it.
  const QSizeF maxPicture(page.width() * pixelsPerDot, page.height() * pixelsPerDot * 2 / 3);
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
  doc.setPageSize(page);
  keepTogether(doc, page.height());

  const int pages = doc.pageCount();
  QPainter painter;
  if (!painter.begin(&writer)) {
    fail(QStringLiteral("cannot start the PDF %1").arg(out));
    return 1;
  }
  QFont small = body;
  small.setPointSizeF(8);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    painter.save();
    const QRectF clip(0, i * page.height(), page.width(), page.height());
    painter.translate(0, -clip.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(clip);
    doc.documentLayout()->draw(&painter, context);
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
