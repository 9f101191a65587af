#pragma once

// Makes the program's output reach the console it was started from. A window
// program on Windows has none of its own; elsewhere there is nothing to do.
void attach_parent_console();
