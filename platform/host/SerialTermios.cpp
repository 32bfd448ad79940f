#include "host/SerialTermios.h"

#include <array>

namespace plat::detail {

namespace {

struct BaudRow {
    DWORD baud;
    speed_t speed;
};

// The target's standard rates that the host also offers, and the host's higher rates.
constexpr BaudRow kBaudRates[] = {
    {110, B110},       {300, B300},         {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000}, {576000, B576000},
    {921600, B921600}, {1000000, B1000000},
};

// Byte size 5 to 8, by index size - 5.
constexpr std::array<tcflag_t, 4> kByteSizes = {CS5, CS6, CS7, CS8};

// Parity code of the Dcb: 0 none, 1 odd, 2 even, 3 mark, 4 space.
constexpr std::array<tcflag_t, 5> kParities = {
    0,                         // none
    PARENB | PARODD,           // odd
    PARENB,                    // even
    PARENB | PARODD | CMSPAR,  // mark
    PARENB | CMSPAR,           // space
};

constexpr tcflag_t kParityMask = PARENB | PARODD | CMSPAR;

// Stop-bit code of the Dcb: 0 one, 1 one and a half (not offered), 2 two.
constexpr uint8_t kOneStopBit = 0;
constexpr uint8_t kTwoStopBits = 2;

}  // namespace

std::optional<speed_t> BaudToSpeed(DWORD baud) {
    for (const BaudRow& row : kBaudRates)
        if (row.baud == baud) return row.speed;
    return std::nullopt;
}

DWORD SpeedToBaud(speed_t speed) {
    for (const BaudRow& row : kBaudRates)
        if (row.speed == speed) return row.baud;
    return 0;
}

bool DcbToTermios(const Dcb& dcb, termios& tio) {
    const auto speed = BaudToSpeed(dcb.BaudRate);
    if (!speed) return false;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return false;
    if (dcb.Parity >= kParities.size()) return false;
    if (dcb.StopBits != kOneStopBit && dcb.StopBits != kTwoStopBits) return false;

    termios t = tio;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | kParityMask | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | kByteSizes[dcb.ByteSize - 5] | kParities[dcb.Parity];
    if (dcb.StopBits == kTwoStopBits) t.c_cflag |= CSTOPB;
    // Hardware flow: the target's CTS output flow or RTS handshake both map to RTS/CTS.
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == 2) t.c_cflag |= CRTSCTS;

    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (dcb.fParity) t.c_iflag |= INPCK;
    if (dcb.fOutX) t.c_iflag |= IXON;
    if (dcb.fInX) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = cc_t(dcb.XonChar);
    t.c_cc[VSTOP] = cc_t(dcb.XoffChar);
    // Reads are paced by poll; the descriptor itself never waits.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    if (cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0) return false;
    tio = t;
    return true;
}

void TermiosToDcb(const termios& tio, Dcb& dcb) {
    dcb.BaudRate = SpeedToBaud(cfgetospeed(&tio));
    for (size_t i = 0; i < kByteSizes.size(); ++i)
        if ((tio.c_cflag & CSIZE) == kByteSizes[i]) dcb.ByteSize = uint8_t(5 + i);
    for (size_t i = 0; i < kParities.size(); ++i)
        if ((tio.c_cflag & kParityMask) == kParities[i]) dcb.Parity = uint8_t(i);
    dcb.StopBits = (tio.c_cflag & CSTOPB) ? kTwoStopBits : kOneStopBit;
    dcb.fOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    dcb.fParity = (tio.c_iflag & INPCK) != 0;
    dcb.fOutX = (tio.c_iflag & IXON) != 0;
    dcb.fInX = (tio.c_iflag & IXOFF) != 0;
    dcb.XonChar = char(tio.c_cc[VSTART]);
    dcb.XoffChar = char(tio.c_cc[VSTOP]);
}

}  // namespace plat::detail
