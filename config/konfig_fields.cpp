#include "config/konfig_fields.h"

#include "config/konfig_spread.h"

#include <QStringList>

#include <algorithm>

namespace {

// Names the controls each field writes.
class NamingSink : public KonfigSink {
  public:
    std::array<QStringList, 96> names;
    void at_field(int field) override { field_ = field; }
    void set_output(int row, int output, int) override {
        names[field_] << konfig_output_name(row, output);
    }
    void set_box(KonfigBox box, int index, int) override {
        names[field_] << konfig_box_name(box, index);
    }
    void set_edit(KonfigEdit edit, int index, const QString&) override {
        names[field_] << konfig_edit_name(edit, index);
    }

  private:
    int field_ = 0;
};

// A field in a message: at most its first 40 characters, so a file of one
// huge field gives a box that can be read.
QString field_quote(const QString& text) {
    constexpr qsizetype kShown = 40;
    return text.size() <= kShown ? text : text.left(kShown) + u'…';
}

// Notes the first threshold or delay text that its digits-only edit would
// not take.
class CheckingSink : public KonfigSink {
  public:
    int field = 0;
    std::optional<KonfigFieldFault> not_digits;
    void at_field(int f) override { field = f; }
    void set_output(int, int, int) override {}
    void set_box(KonfigBox, int, int) override {}
    void set_edit(KonfigEdit, int, const QString& text) override {
        if (not_digits) return;
        for (const QChar c : text)
            if (c < u'0' || c > u'9') {
                not_digits = KonfigFieldFault{
                    field, QStringLiteral("'%1' ist keine Zahl, das Feld nimmt nur Ziffern")
                               .arg(field_quote(text))};
                return;
            }
    }
};

}  // namespace

QString konfig_field_controls(int field) {
    static const std::array<QStringList, 96> names = [] {
        std::array<QString, 96> zeros;
        zeros.fill(QStringLiteral("0"));
        NamingSink sink;
        walk_konfig_fields(zeros, sink);
        return sink.names;
    }();
    return names.at(static_cast<std::size_t>(field)).join(QStringLiteral(", "));
}

std::optional<KonfigFieldFault> check_konfig_fields(const std::array<QString, 96>& fields,
                                                    int field_count) {
    std::optional<KonfigFieldFault> fault;
    CheckingSink sink;
    try {
        walk_konfig_fields(fields, sink);
    } catch (const EConvertError& e) {
        const QString& text = fields[static_cast<std::size_t>(sink.field)];
        fault = KonfigFieldFault{sink.field, field_quote(text) == text
                                                 ? e.message()
                                                 : EConvertError(field_quote(text)).message()};
    }
    // The first fault in the order of the fields is the one reported.
    if (sink.not_digits && (!fault || sink.not_digits->field <= fault->field))
        fault = sink.not_digits;
    const int present = std::max(field_count, 0);
    if (present < konfig_offset::kSize && (!fault || fault->field >= present)) {
        const QString why =
            present == 0
                ? QStringLiteral("fehlt, die Datei enthält keine Daten")
                : QStringLiteral("fehlt, die Zeile hat nur %1 von 96 Feldern").arg(present);
        fault = KonfigFieldFault{present, why};
    }
    return fault;
}

QString konfig_load_fault_message(const QString& path, int line, const KonfigFieldFault& fault) {
    return QStringLiteral(
               "Die Konfiguration wurde nicht geladen, keine Einstellung wurde geändert.\n"
               "Datei %1, Zeile %2, Feld %3 (%4): %5")
        .arg(path, QString::number(line), QString::number(fault.field + 1),
             konfig_field_controls(fault.field), fault.reason);
}
