#include "report/report_pdf.h"

#include "files/text_file.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

QString html_of(const std::vector<ReportSection>& sections) {
    QString h = QStringLiteral(
        "<html><head><style>"
        "h1 { font-size: 15pt; margin-bottom: 4pt; }"
        "h2 { font-size: 11pt; margin-top: 12pt; margin-bottom: 3pt; }"
        "p { margin: 1pt 0; }"
        "th { background-color: #e4e4e4; text-align: left; font-size: 8pt; }"
        "td { font-size: 8pt; }"
        "</style></head><body>");
    bool first = true;
    for (const ReportSection& s : sections) {
        const bool signature = &s == &sections.back();
        h += (first ? QStringLiteral("<h1>") : QStringLiteral("<h2 style=\"margin-top: 10pt;\">")) +
             s.title.toHtmlEscaped() + (first ? QStringLiteral("</h1>") : QStringLiteral("</h2>"));
        first = false;
        const auto paragraphs = [&h, signature](const QStringList& lines) {
            for (const QString& line : lines) {
                if (signature)
                    h += QStringLiteral("<p><br><br>") + line.toHtmlEscaped() +
                         QStringLiteral(": ________________________________________</p>");
                else
                    h += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
            }
        };
        paragraphs(s.lines);
        if (!s.table.empty()) {
            h += QStringLiteral(
                "<table border=\"0.5\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-color: "
                "#808080; border-style: solid; margin-top: 3pt; margin-bottom: 3pt;\">");
            for (std::size_t r = 0; r < s.table.size(); ++r) {
                const QString cell_tag = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
                // The header row comes again on the next page.
                if (r == 0) h += QStringLiteral("<thead>");
                h += QStringLiteral("<tr>");
                // Short values only: a cell never wraps.
                for (const QString& cell : s.table[r])
                    h += u'<' + cell_tag + QStringLiteral(" style=\"white-space: nowrap;\">") +
                         cell.toHtmlEscaped() + QStringLiteral("</") + cell_tag + u'>';
                h += QStringLiteral("</tr>");
                if (r == 0) h += QStringLiteral("</thead>");
            }
            h += QStringLiteral("</table>");
        }
        paragraphs(s.after);
    }
    return h + QStringLiteral("</body></html>");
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
    const QRectF area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal footer = 8.0 / 25.4 * pdf.resolution();
    const QSizeF page(area.width(), area.height() - footer);
    doc.setPageSize(page);
    doc.setHtml(html_of(sections));

    QPainter painter(&pdf);
    QFont small = font;
    small.setPointSizeF(8);
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
        painter.setFont(small);
        const QRectF foot(0, area.height() - footer * 0.7, area.width(), footer * 0.7);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, title);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages));
    }
    painter.end();
    return bytes;
}

void save_service_report(const QString& pdf_path, const ReportInput& input) {
    const QString title = report_title(input);
    write_file_bytes(pdf_path, report_pdf_bytes(title, report_sections(input)));
    save_report_json(pdf_path, input);
}
