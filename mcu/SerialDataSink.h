// The receiver of the bytes the serial reader thread reads: the trip window sets itself as
// the sink of its port. Called on the reader thread only, one chunk at a time, in the order
// the bytes arrived; the data is valid only during the call.
#pragma once

#include <cstdint>

class ISerialDataSink {
public:
    virtual ~ISerialDataSink() = default;
    // `count` is 1 to 16,384.
    virtual void OnSerialData(const uint8_t* data, int count) = 0;
};
