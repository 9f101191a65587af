#pragma once
// The dates of a run's rows as they were written: the short date of whatever
// system wrote the file. Each form of date (its separators, where a
// four-digit year stands) gets its own order of day and month, and the
// result says which and why.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A short date as three numbers with what stands between them: the form
// tells the locale apart, the numbers their order.
struct DateParts {
    std::array<int, 3> n{};
    std::array<int, 3> digits{};
    QByteArray shape;  // separators and where the four-digit year stands
};

// Nothing when the (trimmed) text is not three numbers apart.
std::optional<DateParts> date_parts(QByteArrayView b);

enum class DateOrder { YMD, DMY, MDY };

// The distinct date texts of a file and the day each stands for.
class DateTable {
  public:
    std::uint32_t index(QByteArrayView text);
    // Row order of the dates, a date repeated only after another.
    void saw(std::uint32_t i) {
        if (sequence_.empty() || sequence_.back() != i) sequence_.push_back(i);
    }

    // Decides every form's order; dates that no order reads stay unread.
    void decide(QString& order, QString& reason);

    // Days since 1970-01-01.
    std::optional<std::int64_t> day(std::uint32_t i) const { return days_[i]; }
    QString text(std::uint32_t i) const;

  private:
    using Parts = std::vector<std::optional<DateParts>>;

    // The order of one form and why; nothing when no order reads all its dates.
    std::optional<std::pair<DateOrder, QString>> choose(
        const Parts& parts, const QByteArray& shape,
        const std::vector<std::uint32_t>& members) const;
    // How far the dates of one form stray from one day after the other.
    std::int64_t steps_cost(const Parts& parts, const QByteArray& shape, DateOrder order) const;

    QHash<QByteArray, std::uint32_t> index_;
    std::vector<QByteArray> texts_;
    std::vector<std::uint32_t> sequence_;
    std::vector<std::optional<std::int64_t>> days_;
};
