#include "config/konfig_compare.h"

#include "config/konfig_spread.h"
#include "config/str_to_int.h"

#include <algorithm>
#include <optional>

namespace {

// One control as it would appear after a spread. edit is set for thresholds and delays only;
// compare_konfig uses it with index to look up whether that field was disabled.
struct Shown {
    QString control;
    QString meaning;
    QString value;
    std::optional<KonfigEdit> edit;
    int index = 0;
};

QString box_meaning(KonfigBox box, int index) {
    switch (box) {
        case KonfigBox::Row:
            return QStringLiteral("Zeile ") + row_caption(index);
        case KonfigBox::Sonne:
            return QStringLiteral("Sonnensensor ") + row_caption(index);
        case KonfigBox::Wind:
            return QStringLiteral("Windsensor ") + row_caption(index);
        case KonfigBox::Sturm:
            return QStringLiteral("Sturm alle Fassaden");
        case KonfigBox::Etnet:
            return QStringLiteral("Ethernet");
    }
    return {};
}

QString edit_meaning(KonfigEdit edit, int index) {
    switch (edit) {
        case KonfigEdit::SW:
            return QStringLiteral("Schwellwert Sonne ") + row_caption(index);
        case KonfigEdit::SW_WI:
            return QStringLiteral("Schwellwert Wind ") + row_caption(index);
        case KonfigEdit::SW_Sturm:
            return QStringLiteral("Schwellwert Sturm alle Fassaden");
        case KonfigEdit::VZ_OUT:
            return QStringLiteral("Verzögerungszeit Sonne OUT ") + row_caption(index);
        case KonfigEdit::VZ_IN:
            return QStringLiteral("Verzögerungszeit Sonne IN ") + row_caption(index);
        case KonfigEdit::VZ_Wind:
            return QStringLiteral("Verzögerungszeit Wind");
    }
    return {};
}

// Records what each control would show after a spread; unnamed, only the
// values, which is all the table of hidden bits needs of its 768 spreads.
class ShowingSink : public KonfigSink {
  public:
    // With named false the names and meanings stay empty, which saves building them; the values
    // are the same either way.
    explicit ShowingSink(bool named) : named_(named) {}
    std::vector<Shown> shown;

    void set_output(int row, int output, int code) override {
        shown.push_back(
            {named_ ? konfig_output_name(row, output) : QString(),
             named_ ? QStringLiteral("%1, Ausgang A%2").arg(row_caption(row)).arg(output + 1)
                    : QString(),
             output_item_text(code_to_item(code)), std::nullopt, row});
    }
    void set_box(KonfigBox box, int index, int bit) override {
        shown.push_back({named_ ? konfig_box_name(box, index) : QString(),
                         named_ ? box_meaning(box, index) : QString(),
                         bit == 1 ? QStringLiteral("aktiv") : QStringLiteral("nicht aktiv"),
                         std::nullopt, index});
    }
    void set_edit(KonfigEdit edit, int index, const QString& text) override {
        shown.push_back({named_ ? konfig_edit_name(edit, index) : QString(),
                         named_ ? edit_meaning(edit, index) : QString(), text, edit, index});
    }

  private:
    bool named_;
};

std::vector<Shown> shown_of(const konfig_block_t& block, bool named = true) {
    ShowingSink sink(named);
    spread_konfig_fields(konfig_texts(block), sink);
    return sink.shown;
}

// The bits of byte i that no control shows: found by flipping each bit of
// the empty block, whose controls show `base`. Asked only for the bytes that
// differ, since each bit costs a spread.
int hidden_bits(std::size_t i, const std::vector<Shown>& base) {
    int mask = 0;
    konfig_block_t block{};
    for (int bit = 0; bit < 8; ++bit) {
        block[i] = 1 << bit;
        const std::vector<Shown> flipped = shown_of(block, false);
        bool visible = false;
        for (std::size_t k = 0; k < base.size(); ++k)
            visible = visible || flipped[k].value != base[k].value;
        if (!visible) mask |= 1 << bit;
    }
    return mask;
}

// index is a zone and is used only for the zone edits. VZ_Wind counts as enabled because its page
// value is plain text without an enabled flag.
bool edit_enabled(const KonfigPageValues& values, KonfigEdit edit, int index) {
    switch (edit) {
        case KonfigEdit::SW:
            return values.zones[index].SW.enabled;
        case KonfigEdit::SW_WI:
            return values.zones[index].SW_WI.enabled;
        case KonfigEdit::SW_Sturm:
            return values.SW_Sturm.enabled;
        case KonfigEdit::VZ_OUT:
            return values.zones[index].VZ_OUT.enabled;
        case KonfigEdit::VZ_IN:
            return values.zones[index].VZ_IN.enabled;
        case KonfigEdit::VZ_Wind:
            return true;
    }
    return true;
}

}  // namespace

std::array<QString, 96> konfig_texts(const konfig_block_t& block) {
    std::array<QString, 96> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(block[i] & 0xFF);
    return texts;
}

konfig_block_t received_block(const T_tele_get_konfig_ZK3& record) {
    konfig_block_t block{};
    std::copy(record.Data.begin(), record.Data.end(), block.begin());
    return block;
}

konfig_block_t konfig_block_from_texts(const std::array<QString, 96>& texts) {
    konfig_block_t block{};
    // The numbers go in at full size; the cut to 8 bits happens when they are shown or compared.
    for (std::size_t i = 0; i < texts.size(); ++i) block[i] = StrToInt(texts[i]);
    return block;
}

std::vector<KonfigDifference> compare_konfig(const konfig_block_t& page,
                                             const konfig_block_t& controller,
                                             const KonfigPageValues* page_values) {
    const std::vector<Shown> on_page = shown_of(page);
    const std::vector<Shown> in_controller = shown_of(controller);
    std::vector<KonfigDifference> out;
    for (std::size_t k = 0; k < on_page.size(); ++k) {
        const Shown& p = on_page[k];
        if (p.value == in_controller[k].value) continue;
        QString page_value = p.value;
        if (page_values && p.edit && !edit_enabled(*page_values, *p.edit, p.index))
            page_value += QStringLiteral(" (Feld gesperrt)");
        out.push_back({p.control, p.meaning, page_value, in_controller[k].value});
    }
    std::optional<std::vector<Shown>> empty_block;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == controller[i]) continue;
        if (!empty_block) empty_block = shown_of(konfig_block_t{}, false);
        if (((page[i] ^ controller[i]) & hidden_bits(i, *empty_block)) == 0) continue;
        const int row = static_cast<int>(i) / 3;
        const bool fixed_outputs = row < kKonfigRows && i % 3 == 0;
        out.push_back({QStringLiteral("Byte %1").arg(i),
                       fixed_outputs ? row_caption(row) + QStringLiteral(", Ausgänge A7-A9 (fest)")
                                     : QStringLiteral("Bits ohne Bedienelement"),
                       QString::number(page[i] & 0xFF), QString::number(controller[i] & 0xFF)});
    }
    return out;
}

std::vector<KonfigDifference> konfig_not_carried(const std::array<QString, 96>& fields,
                                                 const konfig_block_t& block) {
    konfig_block_t file{};
    for (std::size_t i = 0; i < fields.size(); ++i) file[i] = fields[i].toInt();
    return compare_konfig(block, file);
}

QStringList konfig_not_carried_lines(const std::vector<KonfigDifference>& not_carried) {
    if (not_carried.empty()) return {};
    QStringList lines{
        QStringLiteral("Die Datei hält Werte, die nicht gesendet werden (gesperrte Felder, Bits "
                       "ohne Bedienelement):")};
    for (const KonfigDifference& d : not_carried)
        lines << QStringLiteral("%1 (%2): In der Datei %3, gesendet %4")
                     .arg(d.control, d.meaning, d.controller_value, d.page_value);
    return lines;
}
