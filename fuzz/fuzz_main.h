// Shared by the fuzz targets: the readers take paths, so each input goes through a
// scratch file. Built with clang, the targets are libFuzzer programs; built otherwise
// (as in CI), fuzz_replay.cpp gives them a main that runs the files of a corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string fuzz_scratch_file(const uint8_t* data, size_t size);
