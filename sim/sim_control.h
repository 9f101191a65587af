#pragma once
// The technician's part, played from outside: one line such as "wind 12",
// "direction 3", "rain 1" or "sun N 0" holds a reading of the model's
// weather; "auto" in place of the value lets it go again.

#include "sim/controller_model.h"

#include <QString>

struct ControlResult {
    bool ok = true;
    QString text;  // what was done, or why the line was refused; empty for a blank line
};

ControlResult apply_control_line(ControllerModel& model, const QString& line);

// Splits a stream of bytes into lines and applies each complete one.
class ControlLines {
  public:
    static constexpr int kMaxLine = 200;
    // Each applied or refused line is told through report.
    template <typename Report>
    void feed(ControllerModel& model, const char* bytes, std::size_t n, Report&& report) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (c != '\n') {
                // A line that never ends is cut off, not kept growing.
                if (pending_.size() < kMaxLine)
                    pending_ += c;
                else
                    too_long_ = true;
                continue;
            }
            ControlResult r = too_long_ ? ControlResult{false, QStringLiteral("line too long")}
                                        : apply_control_line(model, QString::fromUtf8(pending_));
            pending_.clear();
            too_long_ = false;
            if (!r.text.isEmpty()) report(r);
        }
    }

  private:
    std::string pending_;
    bool too_long_ = false;
};
