// Development options of the host entry point that the trip window reads. Set once by main
// before the window exists.
#pragma once

#include <cstdint>
#include <string>

struct TripOptions {
    // Host path of a PNG to write the mirror canvas to when the window ends; empty for none.
    std::string mirrorPng;
    // Host path of the serial line's capture (docs/capture-format.md); empty for none. Each
    // file of it holds at most `captureLimit` bytes before it rolls over to FILE.1.
    std::string capturePath;
    uint64_t captureLimit = 32ull << 20;
};

TripOptions& GetTripOptions();
