/*
 * Does nothing, because outside Windows a program keeps the terminal it was started from.
 */
#include "app/console.h"

void attach_parent_console() {}
