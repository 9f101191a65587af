/*
 * Fetches the controller's configuration and saves it to a file. prepare checks the target first,
 * begin sends the request, and konfig_loaded saves the block that answers it. If none comes,
 * no_answer explains why, using any fault that frame noticed on the way.
 */
#include "ctl/commands/read_konfig_command.h"

#include "config/konfig_check.h"
#include "files/file_errors.h"
#include "files/konfig_file.h"
#include "files/text_file.h"

#include <QJsonArray>

// Checked before the request, so a refused target costs no exchange with the controller.
std::optional<int> ReadKonfigCommand::prepare() {
    if (const auto refused = refused_target(host_.file(), host_.options().force, force_replaces()))
        return host_.refuse(ctl_exit::kFile, *refused);
    host_.session().set_konfig_file(host_.file());
    return std::nullopt;
}

void ReadKonfigCommand::begin() {
    host_.session().request_konfig();
    host_.expect_answer(KonfigCheck::kAnswerTicks);
}

// A broken configuration explains more than silence does, so a recorded fault goes before the text
// about the time limit.
QString ReadKonfigCommand::no_answer() const {
    static const QString not_read = QStringLiteral(
        "Das ZK3 hat seine Konfiguration nicht innerhalb von 2 s gesendet. Es wurde nichts "
        "gespeichert.");
    if (fault_) return konfig_fault_text(*fault_) + QStringLiteral(" Es wurde nichts gespeichert.");
    return host_.waited(not_read);
}

void ReadKonfigCommand::frame(FrameEvent event, std::span<const std::uint8_t> bytes) {
    // A frame without a fault leaves the earlier one in place; a later fault replaces it.
    if (auto fault = konfig_frame_fault(event, bytes)) fault_ = std::move(fault);
}

void ReadKonfigCommand::konfig_loaded(const konfig_block_t& block, bool /*testing*/) {
    // A block that arrives when the host is not waiting for one is not saved.
    if (host_.answer_came()) save(block);
}

void ReadKonfigCommand::save(const konfig_block_t& block) {
    const QString& file = host_.file();
    try {
        if (host_.options().force)
            replace_konfig_file(file, block);
        else
            save_konfig_file(file, block);
    } catch (const EInOutError& e) {
        // The return that follows keeps the success output and kDone from coming after a failed
        // save.
        host_.finish(ctl_exit::kFile, file_failure_text(file, e));
        return;
    }
    if (host_.json()) {
        QJsonArray values;
        // Reading each element as int puts it into the JSON array as a number.
        for (const int b : block) values.append(b);
        host_.emit_json({{QStringLiteral("file"), file}, {QStringLiteral("values"), values}});
    } else {
        host_.out(konfig_saved_text(file));
    }
    host_.finish(ctl_exit::kDone);
}
