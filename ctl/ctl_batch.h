#pragma once
// A batch's state: its script, read and checked whole before anything is
// asked, the line that runs, whether the next is yet to begin and whether
// the running line has printed its result.

#include "ctl/ctl_options.h"
#include "ctl/konfig_source.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

class CtlBatch {
  public:
    // A script is a short list of commands: anything longer is refused unread.
    static constexpr qint64 kMaxScriptBytes = qint64{256} * 1024;
    // The script at `file` ("-": standard input); the refusal when it cannot
    // be read or a line is bad.
    std::optional<CtlFailure> read(const QString& file);

    bool active() const { return !lines_.empty(); }
    const QString& file() const { return file_; }
    const BatchLine& line() const { return lines_[at_]; }
    // Every file the lines name, the script first.
    QStringList files() const;
    // A JSON object of the running line names the line and its command.
    void tag(QJsonObject& object) const;

    // The running line has printed its result (an event is none).
    void printed() { printed_ = true; }
    // A line that fails without a result still gives one object.
    bool owes_result() const { return active() && !printed_; }

    bool has_next() const { return at_ + 1 < lines_.size(); }
    // The next line runs; its requests go out once take_due() says so.
    const BatchLine& advance();
    // True once after advance().
    bool take_due();

  private:
    QString file_;
    std::vector<BatchLine> lines_;
    std::size_t at_ = 0;
    bool due_ = false;
    bool printed_ = false;
};
