/*
 * Requests the error memory, prints the one code that answers and ends the command.
 */
#include "ctl/commands/error_memory_command.h"

#include "diag/sensor_status.h"
#include "link/answer_watch.h"

void ErrorMemoryCommand::begin() {
    host_.session().request_error_memory();
    host_.expect_answer(AnswerWatch::kAnswerTicks);
}

void ErrorMemoryCommand::error_memory(std::uint8_t answered) {
    // When the host does not accept the answer, nothing is printed and the command is not finished
    // from here.
    if (!host_.answer_came()) return;
    const int code = answered;
    // A code without a known text is still a valid answer: JSON gives its name as null, the text
    // line ends after the number.
    const std::optional<QString> name = error_code_text(code);
    if (host_.json())
        host_.emit_json({{QStringLiteral("code"), code},
                         {QStringLiteral("name"), name ? QJsonValue(*name) : QJsonValue()}});
    else
        host_.out(QStringLiteral("Code %1").arg(code) +
                  (name ? QStringLiteral(": ") + *name : QString()));
    host_.finish(ctl_exit::kDone);
}
