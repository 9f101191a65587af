#include "report/report_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace {

// A text as HTML with its own line breaks kept.
QString html_text(const QString& text) {
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

QString heading_html(const ReportSection& s) {
    switch (s.kind) {
        case ReportSection::Kind::Title:
            return QStringLiteral("<h1>") + html_text(s.title) + QStringLiteral("</h1>");
        case ReportSection::Kind::Appendix:
            return QStringLiteral("<h2 style=\"page-break-before: always;\">") +
                   html_text(s.title) + QStringLiteral("</h2>");
        case ReportSection::Kind::Part:
        case ReportSection::Kind::Signatures:
            break;
    }
    return QStringLiteral("<h2 style=\"margin-top: 10pt;\">") + html_text(s.title) +
           QStringLiteral("</h2>");
}

QString paragraphs_html(const QStringList& lines, bool signatures) {
    QString h;
    for (const QString& line : lines) {
        if (signatures)
            h += QStringLiteral("<p><br><br>") + html_text(line) +
                 QStringLiteral(": ________________________________________</p>");
        else
            h += QStringLiteral("<p>") + html_text(line) + QStringLiteral("</p>");
    }
    return h;
}

QString table_html(const std::vector<QStringList>& table) {
    // Codes and figures stay on one line; a longer text wraps in its cell.
    constexpr int kShortCell = 32;
    QString h = QStringLiteral(
        "<table border=\"0.5\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-color: "
        "#808080; border-style: solid; margin-top: 3pt; margin-bottom: 3pt;\">");
    for (std::size_t r = 0; r < table.size(); ++r) {
        const QString cell_tag = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
        // The header row comes again on the next page.
        if (r == 0) h += QStringLiteral("<thead>");
        h += QStringLiteral("<tr>");
        for (const QString& cell : table[r]) {
            const QString style = cell.size() <= kShortCell
                                      ? QStringLiteral(" style=\"white-space: nowrap;\"")
                                      : QString();
            h += u'<' + cell_tag + style + u'>' + html_text(cell) + QStringLiteral("</") +
                 cell_tag + u'>';
        }
        h += QStringLiteral("</tr>");
        if (r == 0) h += QStringLiteral("</thead>");
    }
    return h + QStringLiteral("</table>");
}

QString html_of(const std::vector<ReportSection>& sections) {
    QString h = QStringLiteral(
        "<html><head><style>"
        "h1 { font-size: 15pt; margin-bottom: 4pt; }"
        "h2 { font-size: 11pt; margin-top: 12pt; margin-bottom: 3pt; }"
        "p { margin: 1pt 0; }"
        "th { background-color: #e4e4e4; text-align: left; font-size: 8pt; }"
        "td { font-size: 8pt; }"
        "</style></head><body>");
    for (const ReportSection& s : sections) {
        const bool signatures = s.kind == ReportSection::Kind::Signatures;
        if (!s.title.isEmpty()) h += heading_html(s);
        h += paragraphs_html(s.lines, signatures);
        if (!s.table.empty()) h += table_html(s.table);
        h += paragraphs_html(s.after, false);
    }
    return h + QStringLiteral("</body></html>");
}

// Splits each paragraph that runs over a page's end where its next page
// begins. Painting a page draws the line before the page's first one too,
// clipped from sight but there in the PDF's text, where it would be read twice.
void split_at_page_ends(QTextDocument& doc, qreal page_height) {
    // Each split moves what follows by at most a paragraph's margins.
    for (int round = 0; round < 1000; ++round) {
        bool split = false;
        // Laid out to the end; otherwise only as far as was asked for.
        doc.pageCount();
        for (QTextBlock b = doc.begin(); b.isValid() && !split; b = b.next()) {
            if (QTextCursor(b).currentTable()) continue;
            const QTextLayout* layout = b.layout();
            const qreal top = layout->position().y();
            for (int i = 1; i < layout->lineCount() && !split; ++i) {
                const QTextLine line = layout->lineAt(i);
                // A line is on the page where it ends.
                const auto page_of = [&](const QTextLine& l) {
                    return static_cast<int>((top + l.y() + l.height() - 1) / page_height);
                };
                if (page_of(line) == page_of(layout->lineAt(i - 1))) continue;
                QTextCursor at(&doc);
                at.setPosition(b.position() + line.textStart());
                // A line break typed in the text ends the paragraph instead.
                if (doc.characterAt(at.position() - 1) == QChar::LineSeparator)
                    at.deletePreviousChar();
                at.insertBlock();
                // Laid out anew from the start, as a new document would be.
                doc.markContentsDirty(0, doc.characterCount());
                split = true;
            }
        }
        if (!split) return;
    }
}

}  // namespace

QByteArray report_pdf_bytes(const QString& title, const std::vector<ReportSection>& sections) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(16, 14, 16, 14), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("ZK3 Konfig"));

    QTextDocument doc;
    // Laid out for the PDF's resolution, so point sizes come out as points.
    doc.documentLayout()->setPaintDevice(&pdf);
    QFont font = doc.defaultFont();
    font.setPointSizeF(9);
    // No ligatures: the text taken out of the PDF reads "Konfig", not "Kon\uFB01g".
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    // A long word (an address typed without blanks) wraps too, inside the page.
    QTextOption wrapping = doc.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(wrapping);
    const QRectF area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal footer = 8.0 / 25.4 * pdf.resolution();
    const QSizeF page(area.width(), area.height() - footer);
    doc.setPageSize(page);
    doc.setHtml(html_of(sections));
    split_at_page_ends(doc, page.height());

    QPainter painter(&pdf);
    QFont small = font;
    small.setPointSizeF(8);
    const int pages = doc.pageCount();
    const QFontMetricsF metrics(small, &pdf);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        // A line that begins where this page ends belongs to the next one.
        doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height() - 1));
        painter.restore();
        painter.setFont(small);
        const QRectF foot(0, area.height() - footer * 0.7, area.width(), footer * 0.7);
        const QString number = QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages);
        // The title gives way to the page number, never runs into it.
        const qreal room = area.width() - metrics.horizontalAdvance(number) - metrics.height();
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom,
                         metrics.elidedText(title, Qt::ElideRight, room));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, number);
    }
    painter.end();
    return bytes;
}

std::optional<QString> save_service_report(const QString& pdf_path, const ReportInput& input,
                                           const RenameFile& rename) {
    const QByteArray pdf = report_pdf_bytes(report_title(input), report_sections(input));
    return write_file_pair({report_json_path(pdf_path), report_json_bytes(input)}, {pdf_path, pdf},
                           rename);
}
