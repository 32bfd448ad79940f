#include "app/PortFailure.h"

#include "mcu/SerialPort.h"
#include "platform/Serial.h"
#include "platform/Trace.h"

std::string DescribePortFailure(int port, const std::string& hostPath, const std::string& reason) {
    const std::string name = "port COM" + std::to_string(port);
    if (hostPath.empty())
        return name + " cannot be opened: no host device stands for it (--port-map " +
               std::to_string(port) + "=DEVICE)";
    return name + " (host device " + hostPath + ") cannot be opened: " + reason;
}

void CPortFailureNote::Trace(int port, plat::DWORD error) {
    const std::string hostPath = plat::ResolveSerialName(CSerialPort::FormatDeviceName(port));
    std::string line = DescribePortFailure(port, hostPath, plat::SerialErrorText(error));
    if (line == m_strLast) return;
    plat::Trace(line);
    m_strLast = std::move(line);
}
