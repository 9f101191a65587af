#pragma once
// The lines of a log pane: text, the time it was added and the raw frame it
// came with, kept compactly in blocks of bytes. The oldest line falls out
// once the store is full.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>

class LogStore {
  public:
    explicit LogStore(qsizetype capacity);

    // Adds a line; returns how many of the oldest lines fell out (0 or 1).
    qsizetype append(qint64 time_ms, QStringView text, std::span<const std::uint8_t> frame = {});
    void drop_oldest();
    void clear();

    qsizetype size() const { return static_cast<qsizetype>(index_.size()); }
    qsizetype capacity() const { return capacity_; }
    // Serial number of line 0; every line added counts one up.
    std::uint64_t first_serial() const { return first_serial_; }

    QString text(qsizetype i) const;
    qint64 time_ms(qsizetype i) const;
    QByteArray frame(qsizetype i) const;
    bool has_frame(qsizetype i) const;
    // Bytes held for the lines (blocks and index).
    std::size_t memory_bytes() const;

  private:
    struct Header {
        qint64 time_ms;
        std::uint32_t text_bytes;
        std::uint16_t frame_bytes;
    };
    static constexpr std::size_t kHeaderBytes = 14;
    static constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;

    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    struct Pos {
        std::uint32_t block;  // absolute block number
        std::uint32_t offset;
    };

    const char* record(qsizetype i) const;
    Header header(qsizetype i) const;

    qsizetype capacity_;
    std::uint64_t first_serial_ = 0;
    std::uint32_t first_block_ = 0;  // absolute number of blocks_.front()
    std::deque<Block> blocks_;
    std::deque<Pos> index_;
};
