/*
 * Opens the controller's port, or takes over one already reset, and sets 38400 8N1 without flow
 * control; the opening hook runs first, the receiver's flush last and only if SioFlow succeeded.
 */
#include "link/uart.h"

std::uint16_t Uart::uart_open(std::int32_t port) {
    if (opening) opening();
    port_nr = port;
    if (sio.SioReset(port_nr, WSC_RxQueueSize, WSC_TxQueueSize) < 0) return kUartOpenFailed;
    return set_up(port);
}

std::uint16_t Uart::uart_set_up(std::int32_t port) {
    if (opening) opening();
    return set_up(port);
}

std::uint16_t Uart::set_up(std::int32_t port) {
    port_nr = port;
    if (sio.SioFlow(port_nr, WSC_FlowNone) < 0) return kUartOpenFailed;
    sio.SioBaud(port_nr, WSC_Baud38400);
    sio.SioParms(port_nr, WSC_NoParity, WSC_OneStopBit, WSC_WordLength8);
    if (rx_flush) rx_flush();
    return kUartOk;
}
