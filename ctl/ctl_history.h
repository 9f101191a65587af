#pragma once
// zk3ctl history: the history of configurations, newest first, from the
// folder given with --history or else the window's, beside its settings.

#include <QString>

#include <functional>

// The window's history folder, as zk3konfig's settings place it.
QString window_history_folder();

// Prints one line (or JSON object) per file; the exit status.
int run_history_list(const QString& folder, bool json,
                     const std::function<void(const QString&)>& out);
