#pragma once
// The bodies of the fuzz targets as plain functions, so the libFuzzer entry
// points and the regression replay run the same code.

#include <cstddef>
#include <cstdint>
#include <string>

// A broken invariant ends up here. The default prints and aborts, which
// libFuzzer reports as a crash; the replay test throws instead.
using FuzzFailureHandler = void (*)(const std::string& what);
void set_fuzz_failure_handler(FuzzFailureHandler handler);

// Input: one byte k (low five bits: number of schedule bytes), k schedule
// bytes, then the stream. Each schedule byte, used in turn, feeds its low six
// bits' worth of bytes; its top two bits say what follows: 00 one tick,
// 01 no tick (bytes pile up), 10 one tick and two idle ticks, 11 one tick
// and rx_flush.
void fuzz_receiver(const std::uint8_t* data, std::size_t size);

// Input: separator byte, quote byte, flag byte, then the text.
void fuzz_csv_reader(const std::uint8_t* data, std::size_t size);

// Input: the bytes of a configuration file.
void fuzz_konfig_load(const std::uint8_t* data, std::size_t size);
