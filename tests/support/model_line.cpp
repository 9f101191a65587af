/*
 * Joins a controller model and an in-memory port in both directions by setting one callback on
 * each, and parts them by clearing both.
 */
#include "support/model_line.h"

void attach_model(ControllerModel& model, const std::shared_ptr<MemoryDevice>& device) {
    // The model is captured by reference, so it must outlive this hook or be detached first.
    device->on_byte = [&model](std::uint8_t b) { model.receive(b); };
    std::weak_ptr<MemoryDevice> weak = device;
    model.sink = [weak](const std::vector<std::uint8_t>& bytes) {
        if (const auto d = weak.lock()) d->send_to_pc(bytes);
    };
}

void detach_model(ControllerModel& model, const std::shared_ptr<MemoryDevice>& device) {
    device->on_byte = nullptr;
    model.sink = nullptr;
}
