#pragma once
// A titled box of captioned figures, one per line, the last being a file's
// path; optionally a button that asks to open that file's folder.

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <vector>

class FiguresBox : public QGroupBox {
    Q_OBJECT
  public:
    // Figure i gets the objectName object_name + "_" + i. The figures stand
    // in columns of at most `rows`; 0 puts them all in one.
    FiguresBox(const QString& object_name, const QString& title, const QStringList& captions,
               const QString& open_folder_name = {}, int rows = 0, QWidget* parent = nullptr);

    // As many texts as captions; the last is the file's path.
    // The file's path is red while rows cannot be written into it.
    void show_figures(const QStringList& values, bool file_failing = false);
    const std::vector<QLabel*>& values() const { return values_; }

    QPushButton* open_folder = nullptr;

  signals:
    void open_folder_requested(const QUrl& folder);

  private:
    std::vector<QLabel*> values_;
    QString path_;
    bool file_failing_ = false;
};
