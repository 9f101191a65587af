/*
 * Keeps log lines as packed byte records, each a header, the UTF-8 text and the raw frame, one
 * after another in large blocks. index_ holds a block number and an offset for each line, so lines
 * are found directly although their lengths differ. Lines leave only from the front, and a block
 * is freed once the oldest remaining line lies beyond it. Serial and block numbers keep counting
 * through drops and clear().
 */
#include "app/log_store.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

// At least 1, so that append() has room for the new line after dropping one.
LogStore::LogStore(qsizetype capacity) : capacity_(std::max<qsizetype>(capacity, 1)) {}

qsizetype LogStore::append(qint64 time_ms, QStringView text, std::span<const std::uint8_t> frame) {
    qsizetype dropped = 0;
    if (size() >= capacity_) {
        drop_oldest();
        dropped = 1;
    }
    // The header stores the frame length in 16 bits, so longer frames are cut to 65535 bytes.
    const std::size_t frame_bytes = std::min<std::size_t>(frame.size(), 0xFFFF);
    QStringEncoder utf8(QStringEncoder::Utf8);
    const std::size_t most =
        kHeaderBytes + static_cast<std::size_t>(utf8.requiredSpace(text.size())) + frame_bytes;
    // most is an upper bound, as the encoded length is not known yet. A record never spans two
    // blocks; one larger than kBlockBytes gets a block of its own size.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < most) {
        const std::size_t size = std::max(most, kBlockBytes);
        blocks_.push_back(Block{std::make_unique<char[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    char* const start = block.data.get() + block.used;
    char* const text_start = start + kHeaderBytes;
    char* const text_end = utf8.appendToBuffer(text_start, text);
    const Header h{time_ms, static_cast<std::uint32_t>(text_end - text_start),
                   static_cast<std::uint16_t>(frame_bytes)};
    // Copied field by field, because records start at any offset and may be unaligned, and because
    // the packed 14 bytes leave out the struct's padding.
    std::memcpy(start, &h.time_ms, 8);
    std::memcpy(start + 8, &h.text_bytes, 4);
    std::memcpy(start + 12, &h.frame_bytes, 2);
    if (frame_bytes != 0) std::memcpy(text_end, frame.data(), frame_bytes);
    index_.push_back(Pos{first_block_ + static_cast<std::uint32_t>(blocks_.size() - 1),
                         static_cast<std::uint32_t>(block.used)});
    // Advances by the bytes really written, not by the estimate: 5 text bytes and 3 frame bytes
    // take 14 + 5 + 3 = 22.
    block.used = static_cast<std::size_t>(text_end - block.data.get()) + frame_bytes;
    return dropped;
}

void LogStore::drop_oldest() {
    if (index_.empty()) return;
    index_.pop_front();
    ++first_serial_;
    // Blocks before the one of the new oldest line hold nothing any more.
    const std::uint32_t keep = index_.empty()
                                   ? first_block_ + static_cast<std::uint32_t>(blocks_.size() - 1)
                                   : index_.front().block;
    // If the store became empty, the last block is kept, and append() goes on filling its free
    // space.
    while (first_block_ != keep) {
        blocks_.pop_front();
        ++first_block_;
    }
}

void LogStore::clear() {
    // Both counters move past what is discarded, so old serials are not given out again.
    first_serial_ += index_.size();
    first_block_ += static_cast<std::uint32_t>(blocks_.size());
    index_.clear();
    blocks_.clear();
}

const char* LogStore::record(qsizetype i) const {
    const Pos p = index_[static_cast<std::size_t>(i)];
    // Block numbers are absolute: with first_block_ at 3, block 4 is blocks_[1]. Dropping front
    // blocks therefore needs no change to index_. The caller must pass an i below size().
    return blocks_[p.block - first_block_].data.get() + p.offset;
}

LogStore::Header LogStore::header(qsizetype i) const {
    const char* r = record(i);
    Header h{};
    std::memcpy(&h.time_ms, r, 8);
    std::memcpy(&h.text_bytes, r + 8, 4);
    std::memcpy(&h.frame_bytes, r + 12, 2);
    return h;
}

QString LogStore::text(qsizetype i) const {
    const Header h = header(i);
    return QString::fromUtf8(record(i) + kHeaderBytes, static_cast<qsizetype>(h.text_bytes));
}

qint64 LogStore::time_ms(qsizetype i) const {
    return header(i).time_ms;
}

QByteArray LogStore::frame(qsizetype i) const {
    const Header h = header(i);
    return QByteArray(record(i) + kHeaderBytes + h.text_bytes, h.frame_bytes);
}

bool LogStore::has_frame(qsizetype i) const {
    return header(i).frame_bytes != 0;
}

std::size_t LogStore::memory_bytes() const {
    std::size_t bytes = index_.size() * sizeof(Pos);
    for (const Block& b : blocks_) bytes += b.size;
    return bytes;
}
