// Shared by the fuzz targets: the readers take paths, so each input goes through a
// scratch file. Built with clang, the targets are libFuzzer programs; built otherwise
// (as in CI), fuzz_replay.cpp gives them a main that runs the files of a corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string fuzz_scratch_file(const uint8_t* data, size_t size);

// For the targets that run the game: starts it headless on the built data folder and
// returns a scratch library folder (ending with "/", holding "jigsaws/"), removed at
// exit.
std::string fuzz_game_library();
