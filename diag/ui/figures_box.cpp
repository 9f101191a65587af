/*
 * Lays out captioned, selectable value labels in a grid and refreshes their texts in place. The
 * constructor creates the labels once; show_figures then fills them by index and takes the last
 * text as a file path, which it keeps for the folder button. A click on that button emits the
 * path's folder as a URL and leaves the opening to the receiver.
 */
#include "diag/ui/figures_box.h"

#include "diag/ui/page_style.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>

using diag_style::kRed;
using diag_style::name;
using diag_style::set_text_colour;

FiguresBox::FiguresBox(const QString& object_name, const QString& title,
                       const QStringList& captions, const QString& open_folder_name, int rows,
                       QWidget* parent)
    : QGroupBox(title, parent) {
    name(this, object_name, title);
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    if (rows <= 0) rows = static_cast<int>(captions.size());
    int at = 0;
    auto place = [&](QWidget* caption, QWidget* value) {
        // Fills downwards, then to the right, two grid columns per figure: with 3 rows, item 4
        // gets row 1, its caption in column 2 and its value in column 3.
        const int row = at % rows;
        const int column = at / rows * 2;
        if (caption != nullptr) grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1);
        ++at;
    };
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* value = new QLabel;
        name(value, object_name + u'_' + QString::number(i), captions[i]);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* caption = new QLabel(captions[i] + u':');
        caption->setBuddy(value);
        place(caption, value);
        values_.push_back(value);
    }
    // back() needs at least one caption. A path can be long, hence the wrapping.
    values_.back()->setWordWrap(true);
    if (!open_folder_name.isEmpty()) {
        open_folder = new QPushButton(QStringLiteral("Ordner öffnen"));
        name(open_folder, open_folder_name, QStringLiteral("Ordner öffnen"));
        open_folder->setEnabled(false);
        place(nullptr, open_folder);
        connect(open_folder, &QPushButton::clicked, this, [this] {
            emit open_folder_requested(QUrl::fromLocalFile(QFileInfo(path_).absolutePath()));
        });
    }
    grid->setColumnStretch(grid->columnCount() - 1, 1);
    // Comes last, as it uses both the labels and the button made above.
    show_figures(QStringList(captions.size(), QString()));
}

void FiguresBox::show_figures(const QStringList& values, bool file_failing) {
    // Shown once a second while a test runs: only what changed is set.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // value() gives an empty text past the end, so a short list blanks the remaining labels.
        const QString value = values.value(static_cast<qsizetype>(i));
        if (values_[i]->text() != value) values_[i]->setText(value);
    }
    // Kept with forward slashes for QFileInfo, while the label shows the text as it was passed.
    path_ = QDir::fromNativeSeparators(values.value(values.size() - 1));
    QLabel* file = values_.back();
    // The palette is touched only when the state flips, not on each refresh.
    if (file_failing != file_failing_) {
        file_failing_ = file_failing;
        if (file_failing)
            set_text_colour(file, kRed);
        else
            file->setPalette(QPalette());  // inherits the box's again
    }
    const QString tip =
        file_failing ? QStringLiteral("Zeilen können nicht in diese Datei geschrieben werden: ") +
                           file->text()
                     : file->text();
    if (file->toolTip() != tip) file->setToolTip(tip);
    if (open_folder != nullptr) open_folder->setEnabled(!path_.isEmpty());
}
