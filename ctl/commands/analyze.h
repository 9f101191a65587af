#pragma once
// zk3ctl analyze: the figures of a past run from its CSV file, as the
// window's "Lauf öffnen…" shows them. No controller is asked.

#include <QString>

#include <functional>

// Prints through out (a result line) and err (a message line); the exit status.
int run_analyze(const QString& path, bool json, const std::function<void(const QString&)>& out,
                const std::function<void(const QString&)>& err);
