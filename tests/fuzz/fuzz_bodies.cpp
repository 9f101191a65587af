/*
 * Runs arbitrary bytes through the telegram receiver, the CSV reader and the configuration loader,
 * and stops at the first broken rule. Each of the three entry points at the end splits its input
 * into settings and data, drives the real code with it and compares the outcome with a second,
 * simpler calculation made here. A mismatch goes through FUZZ_CHECK to fail, which calls the
 * installed handler and then aborts. Between runs only that handler and the temporary files of the
 * configuration target are kept.
 */
#include "fuzz_bodies.h"

#include "config/konfig_spread.h"
#include "config/str_to_int.h"
#include "files/csv_reader.h"
#include "files/konfig_file.h"
#include "files/string_grid.h"
#include "files/text_file.h"
#include "link/link_session.h"
#include "support/link_rig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace {

FuzzFailureHandler failure_handler = nullptr;

// The handler gets the message first and may leave by throwing. If it returns, or none is set, the
// process aborts, so execution never goes on past a broken check.
void fail(const std::string& what) {
    if (failure_handler != nullptr) failure_handler(what);
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

// Two steps are needed: the outer macro expands __LINE__ to its number before the inner one turns
// it into text. With one step the message would contain the word __LINE__.
#define FUZZ_STR2(x) #x
#define FUZZ_STR(x) FUZZ_STR2(x)
#define FUZZ_CHECK(cond)                                                     \
    do {                                                                     \
        if (!(cond)) fail("fuzz_bodies.cpp:" FUZZ_STR(__LINE__) ": " #cond); \
    } while (0)

// ---------------------------------------------------------------------------
// Receiver

// Type 19 frame whose only 0xA5 is its start byte, so a copy that lands
// behind leftover noise can always be found again.
const std::array<std::uint8_t, 7> kFinalPayload = {0x31, 0x00, 0xFF, 0x7E, 0x01, 0x80, 0x42};

// Drives the receiver through an in-memory link and checks it after each tick and flush. The hooks
// check each dispatched frame against the raw buffer. A frame needs a start byte of its own, so
// dispatches may never exceed start_bytes. The hooks capture this, so the object has to stay where
// it was built.
class ReceiverRig : MemoryLink {
  public:
    ReceiverRig() {
        install_hooks();
        FUZZ_CHECK(uart.uart_open(0) == kUartOk);
        FUZZ_CHECK(tele.receiver_state().rx_searching);
    }

    // Only queues the bytes; the receiver sees them at the next tick. A start byte value inside a
    // payload is counted too, which makes start_bytes an upper bound on the frames, not their
    // number.
    void feed(const std::uint8_t* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            dev->to_pc.push_back(bytes[i]);
            if (bytes[i] == kTeleStartByte) ++start_bytes;
        }
    }
    void feed(const std::vector<std::uint8_t>& bytes) { feed(bytes.data(), bytes.size()); }

    // One main tick as the window runs it.
    void tick() {
        link.receive();
        check_state();
    }

    // A flush must leave nothing queued. The discarded start bytes stay counted, which only
    // loosens the bound on dispatches.
    void flush() {
        tele.rx_flush();
        FUZZ_CHECK(dev->to_pc.empty());
        check_state();
    }

    // What holds whenever the receiver has returned.
    void check_state() {
        // What remains of a frame is its payload and two checksum bytes, so the largest one-byte
        // length, 255, gives 257.
        FUZZ_CHECK(tele.receiver_state().rx_pos <= 257);
        FUZZ_CHECK(tele.receiver_state().rx_remaining <= 257);
        FUZZ_CHECK(tele.receiver_state().rx_remaining == 0 ||
                   tele.receiver_state().rx_remaining == tele.receiver_state().rx_length + 2);
        if (tele.receiver_state().rx_searching) {
            // The shortest frame has five bytes: start, type, length and two of checksum. With
            // that many queued the receiver should have gone on, either into a frame or past the
            // noise.
            FUZZ_CHECK(dev->to_pc.size() < 5);
        } else {
            // Outside the search a frame is pending: its timer must be running, and the queue must
            // hold less than the frame still needs, or it would have been taken already. The upper
            // bound of 10 is what check_final_frame relies on when it waits 11 ticks.
            FUZZ_CHECK(timers.timer_telegramm >= 1 && timers.timer_telegramm <= 10);
            FUZZ_CHECK(dev->to_pc.size() < tele.receiver_state().rx_remaining);
        }
        const TeleRecords& r = tele.records;
        // Each flag must agree with its bit in the third word: 0x0180 sets both, 0x0100 only
        // flag_bit8. This is checked after each tick, so a flag left over from an earlier frame is
        // found as well.
        FUZZ_CHECK(r.t_tele_typ0_status.flag_bit8 ==
                   ((r.t_tele_typ0_status.words[2] & 0x100) != 0));
        FUZZ_CHECK(r.t_tele_typ0_status.flag_bit7 == ((r.t_tele_typ0_status.words[2] & 0x80) != 0));
        FUZZ_CHECK(r.t_tele_typ17.flag <= 1 && r.t_tele_typ17.value <= 15);
        FUZZ_CHECK(r.t_tele_typ17.count < (1u << 24));
        // Received data never sets these two fields, so they must keep their zero state whatever
        // the stream holds.
        FUZZ_CHECK(r.t_tele_xcode.ext_x_befehlscode == 0 && !r.t_tele_xcode.extendedX);
        FUZZ_CHECK(dispatches <= start_bytes);
    }

    std::size_t queued() const { return dev->to_pc.size(); }
    bool queued_start_byte() const {
        return std::find(dev->to_pc.begin(), dev->to_pc.end(), kTeleStartByte) != dev->to_pc.end();
    }

    // Empty until a type 19 frame is dispatched. check_final_frame resets it first, because the
    // input itself may have contained the same payload.
    std::optional<std::array<std::uint8_t, 7>> last_sensorstatus;
    Telegramme& receiver() { return tele; }

  private:
    // The index wraps at the buffer size, so a wrong length in the receiver state cannot make the
    // checks themselves read outside the array.
    std::uint8_t payload(std::size_t i) const {
        return tele.receiver_state().rx_buffer[i % tele.receiver_state().rx_buffer.size()];
    }

    // Runs inside a hook: the frame that is being dispatched must be whole and correct.
    void check_frame(std::uint8_t type) {
        FUZZ_CHECK(tele.receiver_state().rx_type == type);
        FUZZ_CHECK(tele.receiver_state().crc_rx == 0);
        FUZZ_CHECK(tele.receiver_state().rx_remaining == tele.receiver_state().rx_length + 2);
        // Computes the checksum anew instead of relying on crc_rx alone. The loop runs over
        // rx_remaining, which includes the two checksum bytes, and over a correct frame the result
        // is therefore 0.
        std::uint16_t crc = 0xFFFF;
        crc = crc16_update(crc, tele.receiver_state().rx_type);
        crc = crc16_update(crc, tele.receiver_state().rx_length);
        for (std::size_t i = 0; i < tele.receiver_state().rx_remaining; ++i)
            crc = crc16_update(crc, payload(i));
        FUZZ_CHECK(crc == 0);
        // Never decoded from bytes beyond its own payload.
        FUZZ_CHECK(tele.receiver_state().rx_length >= payload_needed(type, payload(0)));
        // Counted before the comparison, so the frame now being dispatched is included.
        ++dispatches;
        FUZZ_CHECK(dispatches <= start_bytes);
    }

    // Builds the hook for the types that carry just a flag. The record is held by reference, which
    // works because it is part of tele.records and lives as long as the rig.
    hook_flag_t flag_hook(std::uint8_t type, const T_tele_flag& record) {
        return [this, type, &record](bool value) {
            check_frame(type);
            FUZZ_CHECK(value && record.empfangen);
        };
    }

    void install_hooks() {
        TeleRecords& r = tele.records;
        link.install_hooks({
            .hook_nak = flag_hook(1, r.t_tele_nak),
            .hook_ack = flag_hook(2, r.t_tele_ack),
            .hook_busy = flag_hook(3, r.t_tele_busy),
            .hook_programmversion =
                [this](T_tele_programmversion& rec) {
                    check_frame(5);
                    // The addresses are compared because the hook has to receive the stored record
                    // itself, not a copy of it.
                    FUZZ_CHECK(&rec == &tele.records.t_tele_programmversion && rec.empfangen);
                    FUZZ_CHECK(rec.name.size() == tele.receiver_state().rx_length);
                    // Each byte becomes the character with the same number, without a code page:
                    // 0x80 has to arrive as U+0080, not as the euro sign.
                    for (qsizetype i = 0; i < rec.name.size(); ++i)
                        FUZZ_CHECK(rec.name[i].unicode() == payload(static_cast<std::size_t>(i)));
                },
            .hook_send_ready = flag_hook(16, r.t_tele_send_ready),
            .hook_send_konfig =
                [this](T_tele_get_konfig_ZK3& rec) {
                    check_frame(18);
                    FUZZ_CHECK(&rec == &tele.records.t_tele_get_konfig_ZK3 && rec.empfangen);
                    for (std::size_t i = 0; i < rec.Data.size(); ++i)
                        FUZZ_CHECK(rec.Data[i] == payload(i));
                },
            .hook_send_sensorstatus =
                [this](T_tele_get_sensorstatus& rec) {
                    check_frame(19);
                    FUZZ_CHECK(&rec == &tele.records.t_tele_get_sensorstatus && rec.empfangen);
                    for (std::size_t i = 0; i < rec.Data.size(); ++i)
                        FUZZ_CHECK(rec.Data[i] == payload(i));
                    last_sensorstatus = rec.Data;
                },
            .hook_xcode =
                [this](T_tele_xcode& rec) {
                    check_frame(12);
                    FUZZ_CHECK(&rec == &tele.records.t_tele_xcode && rec.empfangen);
                    FUZZ_CHECK(rec.telegr_nr == payload(0));
                    // Byte 0 of the payload is the telegram number checked above, so the data
                    // starts one byte later.
                    for (std::size_t i = 0; i < rec.Data.size(); ++i)
                        FUZZ_CHECK(rec.Data[i] == payload(i + 1));
                    FUZZ_CHECK(rec.trx_nr == 0 && rec.x_befehlscode == 0);
                    FUZZ_CHECK(rec.ext_x_befehlscode == 0 && !rec.extendedX);
                },
            .hook_fehlermeldung =
                [this](T_tele_fehlermeldung rec) {
                    check_frame(6);
                    // This record arrives by value, so only its contents can be compared, not its
                    // address.
                    FUZZ_CHECK(rec.code == payload(0) && rec.empfangen);
                },
            .hook_typ17 =
                [this](T_tele_typ17& rec) {
                    check_frame(17);
                    FUZZ_CHECK(&rec == &tele.records.t_tele_typ17 && rec.empfangen);
                    // The flag is the top bit of byte 0 and the value the low half of byte 1. The
                    // count is three bytes, lowest first: 1, 2, 3 give 1 + 512 + 196608 = 197121.
                    FUZZ_CHECK(rec.flag == (payload(0) >> 7));
                    FUZZ_CHECK(rec.value == (payload(1) & 0x0F));
                    FUZZ_CHECK(rec.count == payload(2) + 256u * payload(3) + 65536u * payload(4));
                },
        });
    }

    std::size_t start_bytes = 0;
    std::size_t dispatches = 0;
};

// After the input has run out and every pending frame has timed out, a correct
// frame is decoded: at once when no stray start byte is left queued, or else
// once it has been sent a second time after the frame timeout.
void check_final_frame(ReceiverRig& rig) {
    const std::vector<std::uint8_t> frame = make_frame(19, kFinalPayload);
    // The payload is chosen without a start byte, but the checksum is calculated, so the whole
    // frame is counted to make sure no second one slipped in.
    FUZZ_CHECK(std::count(frame.begin(), frame.end(), kTeleStartByte) == 1);
    // A pending frame waits at most 10 ticks, so after 11 it must have been given up and the
    // search resumed.
    for (int i = 0; i < 11; ++i) rig.tick();
    FUZZ_CHECK(rig.receiver().receiver_state().rx_searching);
    // Has to be read before the frame is queued, since the frame brings a start byte of its own.
    const bool clean = !rig.queued_start_byte();
    const std::array<std::uint8_t, 7> expected = kFinalPayload;

    rig.last_sensorstatus.reset();
    rig.feed(frame);
    rig.tick();
    if (clean) FUZZ_CHECK(rig.last_sensorstatus == expected);
    // A stray start byte may have claimed this copy as part of a longer frame. These ticks let
    // that frame time out, after which the copy is either found in the queue or lost and sent
    // again.
    for (int i = 0; i < 10 && rig.last_sensorstatus != expected; ++i) rig.tick();
    if (rig.last_sensorstatus == expected) return;
    rig.feed(frame);
    rig.tick();
    FUZZ_CHECK(rig.last_sensorstatus == expected);
}

// ---------------------------------------------------------------------------
// CSV reader

char16_t fold_az(QChar c) {
    // Only a to z are folded, so 'a' (97) becomes 'A' (65), while 'ä' and 'Ä' stay different
    // names.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
}

bool same_name(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold_az(a[i]) != fold_az(b[i])) return false;
    return true;
}

QStringList source_lines(QString text) {
    // CR LF has to go first; if single CRs were replaced before it, each CR LF would turn into two
    // line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A line end closes its line and does not open another: "a\n" is one line, "a\n\n" is two with
    // the second empty. Empty text splits into one empty piece, so it ends up with no lines.
    if (lines.back().isEmpty()) lines.removeLast();
    return lines;
}

bool is_blank(const QString& line) {
    // An empty line counts as blank too, since all_of is true for an empty range. Control
    // characters up to 32 count as blanks, a no-break space does not.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= 32; });
}

// One setting of the reader together with what the handler does to the values. KeptValues applies
// the last two switches while loading, and the later checks consult them to know which comparisons
// still hold.
struct CsvCase {
    QChar separator;
    QChar quote;
    bool trim = true;
    bool numbers = false;
    bool append_names = false;  // OnAddValue appends "/" and the field name
    bool drop_second = false;   // OnAddValue drops every value offered as col 2
};

void check_grid_matches(const TCSVReader& reader, const StringGrid& grid, bool numbers) {
    const int lines = reader.Linescount();
    const int fields = reader.Fieldscount();
    const int shift = numbers ? 1 : 0;
    // A grid keeps at least one column and one row: without data Fieldscount is -1 and the grid
    // still has one column. Line numbers add a column in front, so three fields then take four
    // columns.
    FUZZ_CHECK(grid.ColCount() == std::max(fields, 1) + shift);
    FUZZ_CHECK(grid.RowCount() == std::max(lines, 1));
    FUZZ_CHECK(grid.FixedCols() == shift);
    for (int r = 0; r < lines; ++r) {
        // Row 0 holds the field names and gets no number, so its corner cell is left out here.
        if (numbers && r > 0) FUZZ_CHECK(grid.Cells(0, r) == QString::number(r));
        for (int f = 0; f < fields; ++f)
            FUZZ_CHECK(grid.Cells(f + shift, r) == reader.GetValue(f, r));
    }
}

// Every value kept, by source line, as the handler saw it.
struct KeptValues {
    std::map<int, QStringList> rows;
    std::optional<int> first_row;

    // Plays the OnAddValue handler and checks what the reader offers while recording what is kept.
    // The column is one more than the values kept so far, so a dropped value does not advance it:
    // with drop_second, "a;b;c" offers both b and c as column 2 and keeps only a.
    void offer(const CsvCase& c, int row, int col, const QString& name, QString& value, bool& add) {
        if (!first_row) first_row = row;
        // Creates the row even if its values are dropped. The reference stays valid when further
        // rows are looked up below, because a map does not move its entries.
        QStringList& list = rows[row];
        FUZZ_CHECK(col == list.size() + 1);
        QString expected_name;
        // Names exist only after the first line read, and only for columns that line had; a
        // surplus field is offered with an empty name.
        if (row >= 1 && row != *first_row && col - 1 < rows[*first_row].size())
            expected_name = rows[*first_row][col - 1];
        FUZZ_CHECK(name == expected_name);
        if (c.append_names && !name.isEmpty()) value += QStringLiteral("/") + name;
        if (c.drop_second && col == 2) add = false;
        // Stored after the change above, so the list holds the text the reader is expected to
        // keep.
        if (add) list.append(value);
    }
};

void set_up_reader(TCSVReader& reader, StringGrid& grid, const CsvCase& c, KeptValues& kept) {
    reader.setCommaSeparator(c.separator);
    reader.setQuoteDelimiter(c.quote);
    reader.setTrimBlanks(c.trim);
    reader.setAddNumbersColumn(c.numbers);
    reader.setGrid(&grid);
    // The reader stores this handler with references to kept and c, so both must stay alive until
    // it has been replaced or the last load is over.
    reader.setOnAddValue([&kept, &c](int row, int col, const QString& name, QString& value,
                                     bool& add) { kept.offer(c, row, col, name, value, add); });
}

// Each line read holds the values the handler kept for its source line;
// returns the source lines read, the blank ones being errors.
std::vector<int> check_lines(const TCSVReader& reader, const QString& text, const CsvCase& c,
                             KeptValues& kept) {
    const QStringList source = source_lines(text);
    int blank = 0;
    std::vector<int> parsed_rows;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (is_blank(source[i]))
            ++blank;
        else
            parsed_rows.push_back(static_cast<int>(i));
    }
    FUZZ_CHECK(reader.Errorcount() == blank);
    FUZZ_CHECK(reader.Linescount() == static_cast<int>(parsed_rows.size()));

    for (std::size_t j = 0; j < parsed_rows.size(); ++j) {
        const int row = parsed_rows[j];
        const int line = static_cast<int>(j);
        const QStringList& values = kept.rows[row];
        FUZZ_CHECK(!values.isEmpty());
        for (qsizetype f = 0; f < values.size(); ++f)
            FUZZ_CHECK(reader.GetValue(static_cast<int>(f), line) == values[f]);
        // One field past the last one kept must read as empty text.
        FUZZ_CHECK(reader.GetValue(static_cast<int>(values.size()), line).isEmpty());
        const QString& src = source[row];
        if (!c.trim && !c.append_names && !c.drop_second && !src.contains(c.quote)) {
            // Without quotes and trimming a line is its fields joined again.
            const QString joined = values.join(c.separator);
            // A separator at the end may yield a last empty field or none. "a;b;" matches as a, b
            // and an empty field directly, and as a, b with the separator added.
            FUZZ_CHECK(joined == src || joined + c.separator == src);
        }
    }
    // The handler must not have been called for a blank line, which would have added a row here.
    FUZZ_CHECK(kept.rows.size() == parsed_rows.size());
    return parsed_rows;
}

// The first line read names the fields; a name given twice finds its first
// field.
void check_names(const TCSVReader& reader, const std::vector<int>& parsed_rows, KeptValues& kept) {
    const std::optional<QStringList> names = reader.Fieldnames();
    if (parsed_rows.empty()) {
        FUZZ_CHECK(reader.Fieldscount() == -1 && !names);
    } else {
        FUZZ_CHECK(names && *names == kept.rows[parsed_rows.front()]);
        FUZZ_CHECK(reader.Fieldscount() == names->size());
        for (qsizetype i = 0; i < names->size(); ++i) {
            // The search ends at i at the latest, where the name is compared with itself. For the
            // names "A;b;a" the third finds field 0, so looking up "a" must give the first column.
            qsizetype first = 0;
            while (!same_name((*names)[first], (*names)[i])) ++first;
            for (int line : {0, reader.Linescount() - 1})
                FUZZ_CHECK(reader.GetValue((*names)[i], line) ==
                           reader.GetValue(static_cast<int>(first), line));
        }
    }
    // Indexes outside the table give empty text instead of an error, on both sides of the range.
    FUZZ_CHECK(reader.GetValue(-1, 0).isEmpty() && reader.GetValue(0, -1).isEmpty());
    FUZZ_CHECK(reader.GetValue(0, reader.Linescount()).isEmpty());
}

void check_grids(TCSVReader& reader, const StringGrid& grid, const CsvCase& c) {
    check_grid_matches(reader, grid, c.numbers);
    StringGrid copy;
    reader.CopytoGrid(copy);
    check_grid_matches(reader, copy, c.numbers);

    // A grid that held an earlier table shows this one only; with line
    // numbers the corner cell is left as it was.
    StringGrid used;
    // Seven by seven makes the old grid larger than a small table and smaller than a large one, so
    // both shrinking and growing are tried.
    used.setColCount(7);
    used.setRowCount(7);
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 7; ++row) used.setCells(col, row, QStringLiteral("stale"));
    reader.CopytoGrid(used);
    check_grid_matches(reader, used, c.numbers);
    for (int col = 0; col < used.ColCount(); ++col)
        for (int row = 0; row < used.RowCount(); ++row)
            if (!(c.numbers && col == 0 && row == 0 && reader.Linescount() > 0))
                FUZZ_CHECK(used.Cells(col, row) != QStringLiteral("stale"));
}

// A second load of the same text gives the same table; Clear empties it.
void check_reload_and_clear(TCSVReader& reader, const StringGrid& grid, const QString& text,
                            const CsvCase& c) {
    const int lines = reader.Linescount();
    const int fields = reader.Fieldscount();
    // The handler has to go before the reload: it would append to the rows already recorded and
    // its column check would fail.
    reader.setOnAddValue({});
    // A handler that changed or dropped values makes the first table differ from a plain reload,
    // so the two are compared only without one.
    if (!c.append_names && !c.drop_second) {
        reader.LoadFromString(text);
        FUZZ_CHECK(reader.Linescount() == lines && reader.Fieldscount() == fields);
        check_grid_matches(reader, grid, c.numbers);
    }

    reader.Clear();
    FUZZ_CHECK(reader.Linescount() == 0 && reader.Errorcount() == 0);
    FUZZ_CHECK(reader.Fieldscount() == -1 && !reader.Fieldnames());
}

// The reload check must come last, because it removes the handler and empties the reader that the
// other checks read from. Loading with the grid already attached is what fills the grid.
void run_csv(const QString& text, const CsvCase& c) {
    TCSVReader reader(nullptr);
    StringGrid grid;
    KeptValues kept;
    set_up_reader(reader, grid, c, kept);
    reader.LoadFromString(text);
    const std::vector<int> parsed_rows = check_lines(reader, text, c, kept);
    check_names(reader, parsed_rows, kept);
    check_grids(reader, grid, c);
    check_reload_and_clear(reader, grid, text, c);
}

// ---------------------------------------------------------------------------
// Configuration file

struct SinkCall {
    int kind;  // 0 output, 1 box, 2 edit
    // The row for an output, otherwise the number of the KonfigBox or KonfigEdit value.
    int what;
    int index;
    int value;
    QString text;
    // Comparing whole records lets spread_and_check compare two lists of calls directly, which
    // covers their order too.
    bool operator==(const SinkCall&) const = default;
};

class RecordingSink : public KonfigSink {
  public:
    std::vector<SinkCall> calls;
    void set_output(int row, int output, int code) override {
        calls.push_back({0, row, output, code, {}});
    }
    void set_box(KonfigBox box, int index, int bit) override {
        calls.push_back({1, static_cast<int>(box), index, bit, {}});
    }
    void set_edit(KonfigEdit edit, int index, const QString& text) override {
        calls.push_back({2, static_cast<int>(edit), index, 0, text});
    }
};

// Uses the program's own StrToInt, so the walk below tests the layout of the fields and not how a
// number is read.
std::optional<int> to_int(const QString& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// The walk over the 96 fields in block order, written out from the file's
// layout. Stops at the first converted field that is not a whole number and
// returns its index.
std::optional<int> expected_walk(const std::array<QString, 96>& f, std::vector<SinkCall>& out) {
    auto output = [&out](int row, int a, int code) { out.push_back({0, row, a, code, {}}); };
    auto box = [&out](KonfigBox b, int index, int bit) {
        out.push_back({1, static_cast<int>(b), index, bit, {}});
    };
    auto edit = [&out, &f](KonfigEdit e, int index, int field) {
        out.push_back({2, static_cast<int>(e), index, 0, f[static_cast<std::size_t>(field)]});
    };
    auto number = [&f](int field) { return to_int(f[static_cast<std::size_t>(field)]); };
    // Reads twelve zones from two fields. The first holds zones 0 to 7 with zone 0 in bit 7, the
    // second zones 8 to 11 in bits 7 to 4. Bit 3 belongs to an extra box where one is given: 255
    // and 248 set the twelve zones and that box, 255 and 240 leave it off. Returns the index of a
    // field that is no number.
    auto flags = [&](int at, KonfigBox zone,
                     std::optional<std::pair<KonfigBox, int>> bit3) -> std::optional<int> {
        const auto high = number(at);
        if (!high) return at;
        for (int z = 0; z < 8; ++z) box(zone, z, (*high >> (7 - z)) & 1);
        const auto low = number(at + 1);
        if (!low) return at + 1;
        for (int z = 8; z < 12; ++z) box(zone, z, (*low >> (15 - z)) & 1);
        if (bit3) box(bit3->first, bit3->second, (*low >> 3) & 1);
        return std::nullopt;
    };

    // Fields 0 to 38 are 13 rows of three numbers, each output taking two bits. A middle field of
    // 228, binary 11 10 01 00, gives code 0 to output 4, 1 to output 3, 2 to output 2 and 3 to
    // output 1.
    for (int r = 0; r < 13; ++r) {
        const auto low = number(3 * r);
        if (!low) return 3 * r;
        output(r, 5, (*low >> 6) & 3);
        const auto middle = number(3 * r + 1);
        if (!middle) return 3 * r + 1;
        output(r, 4, *middle & 3);
        output(r, 3, (*middle >> 2) & 3);
        output(r, 2, (*middle >> 4) & 3);
        output(r, 1, (*middle >> 6) & 3);
        const auto high = number(3 * r + 2);
        if (!high) return 3 * r + 2;
        output(r, 0, *high & 3);
    }
    if (auto bad = flags(39, KonfigBox::Row, std::pair{KonfigBox::Row, 12})) return bad;
    // Edit fields are passed on as text without conversion, so they cannot stop the walk whatever
    // they contain.
    for (int z = 0; z < 12; ++z) edit(KonfigEdit::SW, z, 41 + z);
    if (auto bad = flags(53, KonfigBox::Sonne, std::nullopt)) return bad;
    for (int z = 0; z < 12; ++z) edit(KonfigEdit::SW_WI, z, 55 + z);
    edit(KonfigEdit::SW_Sturm, 0, 67);
    if (auto bad = flags(68, KonfigBox::Wind, std::pair{KonfigBox::Sturm, 0})) return bad;
    for (int z = 0; z < 12; ++z) {
        // The two kinds alternate in the file: zone 3 has its VZ_OUT in field 76 and its VZ_IN in
        // field 77.
        edit(KonfigEdit::VZ_OUT, z, 70 + 2 * z);
        edit(KonfigEdit::VZ_IN, z, 71 + 2 * z);
    }
    edit(KonfigEdit::VZ_Wind, 0, 94);
    const auto further = number(95);
    if (!further) return 95;
    // Only bit 7 of the last field is used, so 128 ticks the box and 127 does not.
    box(KonfigBox::Etnet, 0, (*further >> 7) & 1);
    return std::nullopt;
}

// Loads a file as the window does, with the reader's settings of a load.
std::array<QString, 96> load_fields(TCSVReader& reader, StringGrid& grid, const QString& path) {
    reader.setCommaSeparator(u';');
    reader.setGrid(&grid);
    reader.LoadFromFilename(path);
    return konfig_fields(grid);
}

void spread_and_check(const std::array<QString, 96>& fields) {
    RecordingSink sink;
    std::optional<QString> error;
    try {
        spread_konfig_fields(fields, sink);
    } catch (const EConvertError& e) {
        error = e.message();
    }
    std::vector<SinkCall> expected;
    const std::optional<int> bad = expected_walk(fields, expected);
    // A field that fails leaves every control as it was.
    if (bad) expected.clear();
    FUZZ_CHECK(sink.calls == expected);
    // An error must appear exactly when the walk met a bad field, and its message has to quote the
    // first one in file order.
    FUZZ_CHECK(error.has_value() == bad.has_value());
    if (bad)
        FUZZ_CHECK(*error == QStringLiteral("'%1' ist kein gültiger Integerwert")
                                 .arg(fields[static_cast<std::size_t>(*bad)]));
}

// A previous load, as the window keeps it in its reader and grid.
const QByteArray kEarlierFile =
    "26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;"
    "26;0;0;255;248;50;50;50;50;50;50;50;50;50;50;50;50;255;240;40;40;40;40;40;40;40;40;40;"
    "40;40;40;50;255;248;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;10;5;128\r\n";

// Holds a temporary folder with two files. The earlier one is written once by the constructor, the
// input is overwritten for each run, and the folder goes when the object does.
class KonfigFiles {
  public:
    KonfigFiles() {
        FUZZ_CHECK(dir_.isValid());
        earlier_ = dir_.filePath(QStringLiteral("earlier.txt"));
        write(earlier_, kEarlierFile);
        input_ = dir_.filePath(QStringLiteral("konfig.txt"));
    }
    const QString& earlier() const { return earlier_; }
    const QString& input() const { return input_; }

    static void write(const QString& path, const QByteArray& bytes) {
        // Written with a plain stream in binary mode, so the fuzz bytes reach the file unchanged
        // and do not pass through the code under test.
        std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
        FUZZ_CHECK(out.good());
    }

  private:
    QTemporaryDir dir_;
    QString earlier_;
    QString input_;
};

}  // namespace

void set_fuzz_failure_handler(FuzzFailureHandler handler) {
    failure_handler = handler;
}

void fuzz_receiver(const std::uint8_t* data, std::size_t size) {
    // The low five bits of the first byte give the length of the schedule, limited to the bytes
    // that follow. If ten bytes start with 2, the next two are the schedule and the last seven the
    // stream.
    const std::size_t k = size > 0 ? std::min<std::size_t>(data[0] & 0x1F, size - 1) : 0;
    std::vector<std::uint8_t> schedule(data + (size > 0 ? 1 : 0), data + (size > 0 ? 1 + k : 0));
    // Without a schedule the stream goes in pieces of 63 bytes with one tick after each.
    if (schedule.empty()) schedule.push_back(0x3F);
    const std::uint8_t* stream = data + (size > 0 ? 1 + k : 0);
    const std::size_t length = size > 0 ? size - 1 - k : 0;

    ReceiverRig rig;
    std::size_t pos = 0;
    while (pos < length) {
        std::size_t fed = 0;
        for (std::uint8_t entry : schedule) {
            // The low six bits say how many bytes arrive, the top two what follows: 0x85 feeds
            // five bytes and then ticks three times. After the stream has run out, the rest of the
            // schedule still ticks with nothing to feed.
            const std::size_t n = std::min<std::size_t>(entry & 0x3F, length - pos);
            rig.feed(stream + pos, n);
            pos += n;
            fed += n;
            switch (entry >> 6) {
                case 0:
                    rig.tick();
                    break;
                case 1:
                    break;  // the next chunk arrives before the next tick
                case 2:
                    rig.tick();
                    rig.tick();
                    rig.tick();
                    break;
                default:
                    rig.tick();
                    rig.flush();
                    break;
            }
        }
        // A schedule whose entries all have a count of 0 would loop forever, so the rest is fed in
        // one piece. The ticks for it come in check_final_frame.
        if (fed == 0) {
            rig.feed(stream + pos, length - pos);
            pos = length;
        }
    }
    check_final_frame(rig);
}

void fuzz_csv_reader(const std::uint8_t* data, std::size_t size) {
    // The first three bytes are separator, quote and option bits. Missing ones fall back to a
    // semicolon, a double quote and no options, so even empty input makes a usable case.
    const std::uint8_t header[3] = {size > 0 ? data[0] : std::uint8_t(';'),
                                    size > 1 ? data[1] : std::uint8_t('"'),
                                    size > 2 ? data[2] : std::uint8_t(0)};
    const QByteArray bytes = size > 3 ? QByteArray(reinterpret_cast<const char*>(data) + 3,
                                                   static_cast<qsizetype>(size - 3))
                                      : QByteArray();
    CsvCase c;
    c.separator = from_windows1252(QByteArray(1, static_cast<char>(header[0])))[0];
    c.quote = from_windows1252(QByteArray(1, static_cast<char>(header[1])))[0];
    // The options combine freely: 5 turns on line numbers and drop_second together.
    c.numbers = (header[2] & 1) != 0;
    c.append_names = (header[2] & 2) != 0;
    c.drop_second = (header[2] & 4) != 0;
    // The same bytes are read both ways, because UTF-8 can yield characters Windows-1252 does not
    // have. With trimming on and off this makes four runs for each input.
    for (const QString& text : {from_windows1252(bytes), QString::fromUtf8(bytes)}) {
        for (bool trim : {true, false}) {
            c.trim = trim;
            run_csv(text, c);
        }
    }
}

void fuzz_konfig_load(const std::uint8_t* data, std::size_t size) {
    // Static, so the folder and the earlier file are made once for the process and not for each
    // input.
    static KonfigFiles files;
    KonfigFiles::write(files.input(), QByteArray(reinterpret_cast<const char*>(data),
                                                 static_cast<qsizetype>(size)));

    TCSVReader fresh_reader(nullptr);
    StringGrid fresh_grid;
    // The fields from an unused reader and grid are the reference for the second load further
    // down.
    const std::array<QString, 96> fields = load_fields(fresh_reader, fresh_grid, files.input());
    spread_and_check(fields);

    // The window keeps one reader and grid for every load: nothing of the
    // previous file may reach the fields of this one.
    TCSVReader reader(nullptr);
    StringGrid grid;
    load_fields(reader, grid, files.earlier());
    FUZZ_CHECK(load_fields(reader, grid, files.input()) == fields);
}
