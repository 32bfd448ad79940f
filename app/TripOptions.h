// Development options of the host entry point that the trip window reads. Set once by main
// before the window exists.
#pragma once

#include <string>

struct TripOptions {
    // Host path of a PNG to write the mirror canvas to when the window ends; empty for none.
    std::string mirrorPng;
};

TripOptions& GetTripOptions();
