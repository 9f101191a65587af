#pragma once
// Standard output and standard error as both programs write them: every
// write is checked, and so is the flush at the end, so that a full disk or a
// closed pipe shows in the exit status instead of passing as success.

#include <QByteArray>

#include <cstdio>

namespace std_streams {

// The exit status when standard output or standard error could not be written.
inline constexpr int kWriteFailed = 4;

// Writes the bytes and flushes them; false when that failed. The first
// failure is kept for finish().
bool write(std::FILE* stream, const QByteArray& bytes);

// At the end of the program: flushes both streams and gives back status, or
// kWriteFailed when a write or the flush failed, after saying so on
// standard error ("<program>: Standardausgabe: <why>.") where that still works.
int finish(const char* program, int status);

// For tests: forgets the failures seen so far.
void reset();

}  // namespace std_streams
