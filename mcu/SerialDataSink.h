// The receiver of the bytes the serial reader thread reads: the trip window sets itself as
// the sink of its port. Called on the reader thread only, one chunk at a time, in the order
// the bytes arrived; the data is valid only during the call. WantedCount is asked on the
// reader thread too, before each read.
#pragma once

#include <cstdint>

class ISerialDataSink {
public:
    virtual ~ISerialDataSink() = default;
    // `count` is 1 to 16,384.
    virtual void OnSerialData(const uint8_t* data, int count) = 0;
    // How many bytes the reader's next read asks for, 1 to `bufferSize` (the reader clamps
    // it there): no more than the bytes that complete what the sink is in the middle of, so
    // that a read that waits for its count returns as soon as they are there. A sink that
    // cannot tell asks for the whole buffer.
    virtual int WantedCount(int bufferSize) { return bufferSize; }
};
