#pragma once
// The controller model behind an in-memory port.

#include "sim/controller_model.h"
#include "support/memory_wsc32.h"

#include <memory>

void attach_model(ControllerModel& model, const std::shared_ptr<MemoryDevice>& device);
void detach_model(ControllerModel& model, const std::shared_ptr<MemoryDevice>& device);
